// What the archive stream asks of the run it serves: whether to stop, and
// the word that a volume was reached or is missing. The engine answers; the
// stream holds no engine of its own.
#ifndef TAVRO_FILEIO_STREAM_EVENTS_H_
#define TAVRO_FILEIO_STREAM_EVENTS_H_

#include <cstdint>
#include <string>

namespace tavro {

class StreamEvents {
 public:
  // Asked from the plug-in's threads before every read.
  virtual bool StreamCancelled() const = 0;
  // Mode 10: the stream moved on to volumePath. Mode 11: volumePath is
  // missing. Called from the plug-in's threads.
  virtual void VolumeReached(uint8_t mode, const std::u16string& volumePath) = 0;
  // A missing volume ends the run with that fault.
  virtual void VolumeMissing(const std::u16string& volumePath) = 0;

 protected:
  ~StreamEvents() = default;
};

}  // namespace tavro

#endif  // TAVRO_FILEIO_STREAM_EVENTS_H_
