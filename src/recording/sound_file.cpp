/*
 * Turns mono float samples into a tagged sound file on disk. Both create functions take the same
 * path: open a new descriptor, guard the file with RemoveUnlessKept, set up the library and the
 * tags, then keep the file and hand the object over. An error on the way comes back as the text
 * side of the variant. The caller then writes blocks in order and calls finish at the end. The
 * object owns the descriptor throughout, and the library only works through it.
 */
#include "recording/sound_file.hpp"

#include <fcntl.h>
#include <opus/opusenc.h>
#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/unique_fd.hpp"

namespace ondalink::recording {
namespace {

std::string system_error_text(int error) { return std::strerror(error); }

// A file just created that a failure further on takes away again.
class RemoveUnlessKept {
 public:
  // Build this only after the O_EXCL open has succeeded: the destructor unlinks by path, so
  // building it earlier would delete a file that was already there.
  explicit RemoveUnlessKept(std::filesystem::path path) : path_(std::move(path)) {}
  ~RemoveUnlessKept() {
    if (!kept_) ::unlink(path_.c_str());
  }
  RemoveUnlessKept(const RemoveUnlessKept&) = delete;
  RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
  void keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

// Ogg Opus through libopusenc, which writes through us: a failed write is seen at once.
class OpusFile final : public SoundFile {
 public:
  static OpenedSoundFile create(const std::filesystem::path& path, int sample_rate, const RecordingTags& tags) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd.valid()) return system_error_text(errno);
    RemoveUnlessKept created(path);
    std::unique_ptr<OpusFile> file(new OpusFile(std::move(fd)));
    OggOpusComments* comments = ope_comments_create();
    if (!comments) return std::string(ope_strerror(OPE_ALLOC_FAIL));
    const std::string frequency = std::to_string(tags.frequency_hz);
    // The table holds pointers, so frequency and tags must outlive the loop below. Without a
    // station the title falls back to the frequency in hertz, such as 7100000, and the empty
    // STATION entry is dropped.
    const std::pair<const char*, const std::string*> fields[] = {
        {"TITLE", tags.station.empty() ? &frequency : &tags.station}, {"FREQUENCY", &frequency},
        {"MODE", &tags.mode}, {"STATION", &tags.station}, {"LANGUAGE", &tags.language},
        {"TARGET", &tags.target}, {"DATE", &tags.start_utc}, {"ENCODER", &tags.software},
    };
    for (const auto& [name, value] : fields) {
      if (!value->empty()) ope_comments_add(comments, name, value->c_str());
    }
    const OpusEncCallbacks callbacks{&OpusFile::write_page, &OpusFile::close_file};
    int error = OPE_OK;
    // The encoder keeps file.get() for its callbacks. Moving the unique_ptr later leaves the
    // object where it is, so that address stays good.
    file->encoder_ = ope_encoder_create_callbacks(&callbacks, file.get(), comments, sample_rate, 1, 0, &error);
    // The encoder has its own copy of the comments by now, so they are released before the error
    // test, on success and failure alike.
    ope_comments_destroy(comments);
    if (!file->encoder_) return std::string(ope_strerror(error));
    ope_encoder_ctl(file->encoder_, OPUS_SET_BITRATE(kOpusBitrate));
    ope_encoder_ctl(file->encoder_, OPUS_SET_SIGNAL(OPUS_SIGNAL_MUSIC));
    created.keep();
    return std::unique_ptr<SoundFile>(std::move(file));
  }

  ~OpusFile() override {
    // Members are destroyed after this body, so fd_ is still open for anything the library writes
    // here.
    if (encoder_) ope_encoder_destroy(encoder_);
  }

  bool write(std::span<const float> samples) override {
    if (failed_ || !encoder_) return false;
    // The library counts samples per channel, which for mono is the span's size. A page that
    // write_page could not store surfaces here as an error.
    failed_ = ope_encoder_write_float(encoder_, samples.data(), static_cast<int>(samples.size())) != OPE_OK;
    return !failed_;
  }

  bool finish() override {
    if (failed_ || !encoder_) return false;
    failed_ = ope_encoder_drain(encoder_) != OPE_OK;
    // Draining pushes the last pages through write_page, so fsync has to come after it to cover
    // them.
    if (!failed_) failed_ = ::fsync(fd_.get()) != 0;
    return !failed_;
  }

 private:
  explicit OpusFile(UniqueFd fd) : fd_(std::move(fd)) {}

  static int write_page(void* self, const unsigned char* data, opus_int32 size) {
    auto* file = static_cast<OpusFile*>(self);
    // A write may take only part of a page: of 4000 bytes it might accept 1500, and the next pass
    // sends the other 2500. EINTR means try again, while zero counts as a failure, or the loop
    // might never end. The non-zero return tells the library that the page was lost.
    while (size > 0) {
      const ssize_t written = ::write(file->fd_.get(), data, static_cast<std::size_t>(size));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return 1;
      data += written;
      size -= static_cast<opus_int32>(written);
    }
    return 0;
  }
  static int close_file(void*) { return 0; }  // the descriptor is ours to close

  UniqueFd fd_;
  OggOpusEnc* encoder_ = nullptr;
  bool failed_ = false;
};

// FLAC and WAV through libsndfile, which keeps their headers right as it writes.
class SndFile final : public SoundFile {
 public:
  static OpenedSoundFile create(const std::filesystem::path& path, RecordFormat format, int sample_rate,
                                const RecordingTags& tags) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd.valid()) return system_error_text(errno);
    RemoveUnlessKept created(path);
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = 1;
    info.format = (format == RecordFormat::Flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    // SF_FALSE leaves the descriptor to fd_, so sf_close does not close it a first time behind our
    // back.
    SNDFILE* handle = sf_open_fd(fd.get(), SFM_WRITE, &info, SF_FALSE);
    // With no handle to ask, the null argument fetches the error of the open that failed.
    if (!handle) return std::string(sf_strerror(nullptr));
    std::unique_ptr<SndFile> file(new SndFile(std::move(fd), handle));
    // The header follows every write, so a file cut short by a full disk still reads.
    sf_command(handle, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    const std::string frequency = std::to_string(tags.frequency_hz);
    const std::string comment = "FREQUENCY=" + frequency + " MODE=" + tags.mode + " LANGUAGE=" + tags.language +
                                " TARGET=" + tags.target;
    sf_set_string(handle, SF_STR_TITLE, (tags.station.empty() ? frequency : tags.station).c_str());
    sf_set_string(handle, SF_STR_ARTIST, tags.station.c_str());
    sf_set_string(handle, SF_STR_COMMENT, comment.c_str());
    sf_set_string(handle, SF_STR_DATE, tags.start_utc.c_str());
    sf_set_string(handle, SF_STR_SOFTWARE, tags.software.c_str());
    created.keep();
    return std::unique_ptr<SoundFile>(std::move(file));
  }

  ~SndFile() override {
    if (handle_) sf_close(handle_);
  }

  bool write(std::span<const float> samples) override {
    if (failed_) return false;
    const auto count = static_cast<sf_count_t>(samples.size());
    failed_ = sf_write_float(handle_, samples.data(), count) != count;
    return !failed_;
  }

  bool finish() override {
    if (failed_) return false;
    sf_write_sync(handle_);
    // sf_write_sync returns nothing, so its outcome is read from the handle's error state.
    failed_ = sf_error(handle_) != SF_ERR_NO_ERROR || ::fsync(fd_.get()) != 0;
    return !failed_;
  }

 private:
  SndFile(UniqueFd fd, SNDFILE* handle) : fd_(std::move(fd)), handle_(handle) {}

  UniqueFd fd_;
  SNDFILE* handle_;
  bool failed_ = false;
};

}  // namespace

OpenedSoundFile create_sound_file(const std::filesystem::path& path, RecordFormat format, int sample_rate,
                                  const RecordingTags& tags) {
  if (format == RecordFormat::Opus) return OpusFile::create(path, sample_rate, tags);
  return SndFile::create(path, format, sample_rate, tags);
}

}  // namespace ondalink::recording
