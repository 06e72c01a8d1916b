// Placeholder until the sound system output exists: every tone is silence.
#include "platform/audio.h"

namespace {
class SilentOutput : public ToneOutput {
 public:
  void QueueTone(int, int) override {}
  void Silence() override {}
};
}  // namespace

std::unique_ptr<ToneOutput> OpenToneOutput() { return std::make_unique<SilentOutput>(); }
