/*
 * Checks the bookkeeping that decides whether a command written to the radio took effect.
 * Acknowledgments and refusals are counted from command_written on, a read-back is compared with
 * the value awaited, and a transmit status is kept until a new wait clears it. Answers are
 * optional: no value means nothing conclusive has come yet, which differs from a plain false.
 * Frequency readings go through a further filter that wants two equal readings before a change is
 * believed.
 */
#include <gtest/gtest.h>

#include "comm/answer_tracker.hpp"

namespace ondalink {
namespace {

TEST(AnswerTracker, ACommandIsSettledByItsOwnAnswersOnlyAndFailedByAnyRefusal) {
  struct Case {
    const char* what;
    std::size_t expected;
    int oks, refusals;
    std::optional<bool> carried_out;
  };
  const Case cases[] = {
      {"no answer yet", 1, 0, 0, std::nullopt},
      {"its OK", 1, 1, 0, true},
      {"its NG", 1, 0, 1, false},
      {"one OK of two", 2, 1, 0, std::nullopt},
      {"two OKs of two", 2, 2, 0, true},
      {"an OK and an NG", 2, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnswerTracker answers;
    // What came for the command before belongs to it, not to the new one.
    answers.take_acknowledgment();
    answers.take_refusal();
    // This call starts the counts afresh. Without it the OK and NG taken above would settle the
    // "no answer yet" case as refused.
    answers.command_written();
    for (int i = 0; i < c.oks; ++i) answers.take_acknowledgment();
    for (int i = 0; i < c.refusals; ++i) answers.take_refusal();
    // One refusal settles the command as false even with an OK beside it, while too few OKs leave
    // it open: one of two gives no value, two of two give true.
    EXPECT_EQ(answers.command_carried_out(c.expected), c.carried_out);
  }
}

TEST(AnswerTracker, AReadBackListensOnlyToReadingsOfItsKindTakenWhileItWaits) {
  AnswerTracker answers;
  answers.take_reading(evt::Frequency{7'100'000});  // before the wait: not its answer
  answers.await_reading(evt::Frequency{7'100'000});
  EXPECT_EQ(answers.reading_matches(), std::nullopt);
  answers.take_reading(evt::Level{Level::AfGain, 3});
  EXPECT_EQ(answers.reading_matches(), std::nullopt) << "another kind of reading says nothing";
  answers.take_reading(evt::Frequency{7'100'200});
  EXPECT_EQ(answers.reading_matches(), false);
  answers.take_reading(evt::Frequency{7'100'000});
  EXPECT_EQ(answers.reading_matches(), true) << "the last reading counts";

  answers.await_reading(evt::Level{Level::RfPower, 128});
  EXPECT_EQ(answers.reading_matches(), std::nullopt) << "a new wait forgets the last one's reading";
  answers.stop_awaiting_reading();
  answers.take_reading(evt::Level{Level::RfPower, 128});
  EXPECT_EQ(answers.reading_matches(), std::nullopt);
}

TEST(AnswerTracker, TheTransmitStatusIsForgottenWhenAnUnkeyWaitsForIt) {
  AnswerTracker answers;
  answers.take_transmit_status(false);
  answers.await_transmit_status();
  EXPECT_EQ(answers.transmit_heard(), std::nullopt);
  answers.take_transmit_status(true);
  EXPECT_EQ(answers.transmit_heard(), true);
}

TEST(AnswerTracker, AFrequencyReadingThatMovesTheFrequencyIsBelievedOnceASecondAgrees) {
  AnswerTracker answers;
  answers.frequency_shown(14'074'000);
  EXPECT_TRUE(answers.frequency_reading_agrees(14'074'000));
  // 14'074'010 differs from the frequency shown, so it is only remembered as a doubt. 14'074'020
  // then replaces it, and the second 14'074'020 agrees.
  EXPECT_FALSE(answers.frequency_reading_agrees(14'074'010));
  EXPECT_FALSE(answers.frequency_reading_agrees(14'074'020)) << "each new value waits for its own second";
  EXPECT_TRUE(answers.frequency_reading_agrees(14'074'020));
  answers.frequency_shown(14'074'020);
  // The operator's own frequency is shown already: its reading needs no second.
  answers.frequency_shown(7'050'000);
  EXPECT_TRUE(answers.frequency_reading_agrees(7'050'000));
  EXPECT_FALSE(answers.frequency_reading_agrees(14'074'020)) << "a doubt, once settled, agrees with nothing more";
}

}  // namespace
}  // namespace ondalink
