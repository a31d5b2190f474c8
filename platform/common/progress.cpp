#include "platform/common/progress.h"

#include <utility>

#include "platform/common/content_version.h"
#include "platform/common/keys_text.h"

namespace morvalix {

ProgressHost::ProgressHost(Host& shown, Keep keep, Finished finished)
    : shown_(shown), keep_(std::move(keep)), finished_(std::move(finished)) {}

void ProgressHost::resume(std::vector<Key> keys, int wait) {
  replay_ = std::move(keys);
  next_ = 0;
  resumeWait_ = wait;
  catchingUp_ = true;
}

void ProgressHost::awaitKey(const Screen& screen, KeyBuffer& keys, WaitKind kind) {
  if (catchingUp_) {
    // Kept keys never run past the farewell (which ends the progress); if
    // they do, the pupil takes over there.
    if (next_ < replay_.size() && kind != WaitKind::Farewell) {
      const Key key = replay_[next_++];
      // Without the kept wait's number, the waits are numbered as the
      // replay of the same keys numbers them.
      if (resumeWait_ == 0) ++wait_;
      keys.push(key);
      appendKeyText(text_, key);
      return;
    }
    // The kept keys are used up: this is the wait they were kept at.
    catchingUp_ = false;
    replay_.clear();
    next_ = 0;
  }
  if (resumeWait_ > 0) {
    // The first wait shown after a replay is the one the keys were kept at.
    wait_ = resumeWait_;
    resumeWait_ = 0;
  } else {
    ++wait_;
  }
  if (kind == WaitKind::Farewell) {
    if (finished_) finished_();
  } else if (keep_) {
    keep_(Progress{std::string(lessonContentVersion()), text_, wait_});
  }
  shown_.awaitKey(screen, keys, kind);
  note(keys, 0);
}

void ProgressHost::pumpKeys(KeyBuffer& keys) {
  // While replaying, keys typed meanwhile stay with the host until the
  // pupil's turn.
  if (catchingUp_) return;
  const std::size_t before = keys.size();
  shown_.pumpKeys(keys);
  note(keys, before);
}

void ProgressHost::pause(const Screen& screen, int counts) {
  if (!catchingUp_) shown_.pause(screen, counts);
}

void ProgressHost::changed(const Screen& screen) {
  if (!catchingUp_) shown_.changed(screen);
}

void ProgressHost::note(KeyBuffer& keys, std::size_t from) {
  // The buffer shows no keys but its head: each goes round once, in order.
  const std::size_t count = keys.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Key key = *keys.pop();
    if (i >= from) appendKeyText(text_, key);
    keys.push(key);
  }
}

}  // namespace morvalix
