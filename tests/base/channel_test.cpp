/*
 * Exercises a channel with copyable senders and one receiver, from a single thread and from
 * several. Values leave in the order one sender put them in, and each side learns of the other's
 * end: send returns false once the receiver is destroyed, closed turns true once no sender is left
 * and the queue is empty. Inner blocks with a short-lived local destroy one end at a chosen
 * moment.
 */
#include "base/channel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace ondalink {
namespace {

using namespace std::chrono_literals;

TEST(Channel, DeliversInOrderAndReportsEmpty) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_FALSE(rx.try_receive().has_value());
  EXPECT_TRUE(tx.send(1));
  EXPECT_TRUE(tx.send(2));
  EXPECT_EQ(rx.try_receive(), 1);
  EXPECT_EQ(rx.try_receive(), 2);
  EXPECT_FALSE(rx.try_receive().has_value());
  EXPECT_FALSE(rx.closed());
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
  auto [tx, rx] = make_channel<std::string>();
  { Receiver<std::string> gone = std::move(rx); }
  EXPECT_FALSE(tx.send("lost"));
}

TEST(Channel, ClosesForTheReceiverWhenEverySenderIsGoneAndDrained) {
  auto [tx, rx] = make_channel<int>();
  {
    Sender<int> copy = tx;
    // The move leaves tx without a share in the channel. When copy and moved die at the brace no
    // sender is left, although tx is still in scope.
    Sender<int> moved = std::move(tx);
    copy.send(7);
  }
  EXPECT_FALSE(rx.closed()) << "a value is still waiting";
  EXPECT_EQ(rx.try_receive(), 7);
  EXPECT_TRUE(rx.closed());
}

TEST(Channel, SeveralProducersLoseNothingAndKeepEachOnesOrder) {
  auto [tx, rx] = make_channel<std::pair<int, int>>();
  constexpr int kProducers = 4;
  constexpr int kEach = 2000;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([p, sender = tx] {
      for (int i = 0; i < kEach; ++i) sender.send({p, i});
    });
  }
  for (auto& t : producers) t.join();

  // next[p] is the number due from producer p. Values of different producers may interleave
  // freely, but a lost, repeated or swapped one breaks its own producer's count.
  std::vector<int> next(kProducers, 0);
  int taken = 0;
  while (auto value = rx.try_receive()) {
    EXPECT_EQ(value->second, next[value->first]++);
    ++taken;
  }
  EXPECT_EQ(taken, kProducers * kEach);
}

TEST(Channel, ReceiveForWakesAsSoonAsAValueArrives) {
  auto [tx, rx] = make_channel<int>();
  std::thread producer([sender = tx] {
    std::this_thread::sleep_for(20ms);
    sender.send(42);
  });
  // Generous bound: the point is that it returns with the value, not after the full wait.
  EXPECT_EQ(rx.receive_for(10s), 42);
  producer.join();
  // tx is still alive here, so the empty result comes from the wait running out and not from a
  // closed channel.
  EXPECT_FALSE(rx.receive_for(1ms).has_value());
}

TEST(Channel, NotifiesTheReceiverOfEachValueAndOfTheLastSenderLeavingUntilItGoes) {
  auto [tx, rx] = make_channel<int>();
  int notified = 0;
  rx.notify_on_change([&] { ++notified; });
  tx.send(1);
  tx.send(2);
  EXPECT_EQ(notified, 2);
  {
    Sender<int> copy = tx;
  }
  EXPECT_EQ(notified, 2) << "another sender is still there";
  // Handing the last sender on does not count as its leaving: two moves and one destruction bring
  // the count from 2 to 3, not further.
  Sender<int> last = std::move(tx);
  { Sender<int> gone = std::move(last); }
  EXPECT_EQ(notified, 3);

  auto [tx2, rx2] = make_channel<int>();
  int after_receiver_gone = 0;
  rx2.notify_on_change([&] { ++after_receiver_gone; });
  { Receiver<int> gone = std::move(rx2); }
  EXPECT_FALSE(tx2.send(1));
  EXPECT_EQ(after_receiver_gone, 0);
}

}  // namespace
}  // namespace ondalink
