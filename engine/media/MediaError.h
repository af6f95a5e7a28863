#pragma once
// MediaError: why a picture could not be taken in or a voice clip could not
// be recorded, for the pack editor to show a grown-up.
//
// What a caller may rely on:
// - `code` never changes meaning; the editor picks its own (translated) words
//   by it. `reason` is one English sentence for the log and for developers,
//   naming the file or device where there is one.
// - A default MediaError is no error (`ok()`); every operation that fails
//   fills one in and writes one log line with the same reason.

#include <string>

namespace engine::media {

enum class MediaErrorCode {
  None,
  // Pictures
  FileUnreadable,     // the file does not exist or cannot be read
  FileTooLarge,       // over PhotoPicture::kMaxFileBytes; refused unread
  TooManyPixels,      // the header declares more than kMaxPixels (or a side over kMaxSide)
  NotAPicture,        // neither PNG, JPEG nor WebP by its content
  UnsupportedFormat,  // a known format this build cannot decode (WebP without a decoder)
  DamagedPicture,     // the decoder stopped at damage, or the header is inconsistent
  // Voice
  NoMicrophone,      // no capture device (or the fake microphone's file is missing)
  PermissionDenied,  // the grown-up (or the browser) refused the microphone
  MicrophoneFailed,  // the device opened but stopped delivering, or could not open
  NothingHeard,      // the take held only silence
  BusyRecording,     // another recording is already running
  EncodeFailed,      // the Vorbis encoder or the clip loader refused the take
};

struct MediaError {
  MediaErrorCode code = MediaErrorCode::None;
  std::string reason;

  bool ok() const { return code == MediaErrorCode::None; }
  explicit operator bool() const { return !ok(); }
};

// A short stable name of the code ("nothing-heard"), for dumps and tests.
const char* CodeName(MediaErrorCode code);

}  // namespace engine::media
