// A line that stands on another and translates what passes: the telnet
// protocol, UTF-8.  The keys it has decoded wait here, bounded and dropped
// as they are read; everything else about the line is the inner line's.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace platform {

class LayeredLine : public Line {
public:
    explicit LayeredLine(std::unique_ptr<Line> inner) : inner_(std::move(inner)) {}

    bool CharsWaiting() override {
        // Keys read are dropped as they go, not only once all are read: a
        // caller who keeps typing must not grow the buffer.
        if (next_ > 0 && (next_ >= keys_.size() || next_ >= kCompactAt)) {
            keys_.erase(0, next_);
            next_ = 0;
        }
        Decode();
        return next_ < keys_.size();
    }
    int ReadChar() override {
        if (next_ >= keys_.size()) return 0;
        return static_cast<unsigned char>(keys_[next_++]);
    }
    size_t Waiting() override { return KeysAhead() + inner_->Waiting(); }
    size_t PendingOutput() const override { return inner_->PendingOutput(); }
    bool CarrierLost() override { return inner_->CarrierLost(); }
    bool EndedBeforeFirstByte() override { return KeysAhead() == 0 && inner_->EndedBeforeFirstByte(); }
    void Close() override { inner_->Close(); }
    int PollFd() const override { return inner_->PollFd(); }
    void Polled(short revents) override { inner_->Polled(revents); }
    double SecondsToNextLook() override { return inner_->SecondsToNextLook(); }
    void WatchKeys(bool watch) override { inner_->WatchKeys(watch); }

protected:
    // Keys decoded ahead of the door before it stops reading the line below,
    // so a flood can neither hold the door nor grow the keys without end.
    static constexpr size_t kMaxDecodedAhead = 64 * 1024;

    // Reads what the inner line holds (no more than kMaxDecodedAhead keys
    // ahead) and appends the keys it stands for with AddKey.
    virtual void Decode() = 0;

    Line& Inner() { return *inner_; }
    size_t KeysAhead() const { return keys_.size() - next_; }
    void AddKey(char key) { keys_ += key; }

private:
    static constexpr size_t kCompactAt = 4096;

    std::unique_ptr<Line> inner_;
    std::string keys_;
    size_t next_ = 0;
};

}  // namespace platform
