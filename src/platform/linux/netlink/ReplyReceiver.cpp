#include "platform/linux/netlink/ReplyReceiver.h"

#include "platform/linux/netlink/NetlinkReply.h"

namespace korvel::linux_platform {

namespace {

// Enough datagrams in flight for the receiver to run ahead of a walk that stalls for a moment,
// little enough that a fast kernel cannot pile up the table in memory ahead of the walk.
constexpr size_t kBuffersInFlight = 8;

}  // namespace

ReplyReceiver::ReplyReceiver(NetlinkTransport& transport, uint32_t sequence, uint32_t portId)
    : transport_(transport), sequence_(sequence), portId_(portId) {
  thread_ = std::thread([this] { ReceiveReply(); });
}

ReplyReceiver::~ReplyReceiver() {
  Stop();
}

void ReplyReceiver::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) {
    thread_.join();
  }
}

// Memory running out on this thread ends the reply with ENOMEM for the caller; nothing may leave
// the thread, and the caller must not wait for a datagram that will never be delivered.
void ReplyReceiver::ReceiveReply() {
  Error failure = kOk;
  try {
    failure = ReceiveDatagrams();
  } catch (...) {
    failure = ENOMEM;
  }
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    endedWith_ = failure;
  }
  changed_.notify_all();
}

Error ReplyReceiver::ReceiveDatagrams() {
  ReplyProgress seen;
  const MessageVisitor skipData = [](const nlmsghdr&) { return kOk; };
  while (!seen.complete) {
    Datagram datagram;
    if (!TakeBuffer(datagram.words)) {
      return kOk;
    }
    datagram.error = transport_.Receive(datagram.words, &datagram.length);
    if (datagram.error == kOk) {
      WalkReplyDatagram(datagram.words.data(), datagram.length, sequence_, portId_, skipData, seen);
    }
    const bool failed = datagram.error != kOk;
    Deliver(std::move(datagram));
    if (failed) {
      return kOk;
    }
  }
  return kOk;
}

bool ReplyReceiver::TakeBuffer(std::vector<uint32_t>& words) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock,
                [&] { return stopping_ || !spare_.empty() || buffersMade_ < kBuffersInFlight; });
  if (stopping_) {
    return false;
  }
  if (!spare_.empty()) {
    words = std::move(spare_.back());
    spare_.pop_back();
  } else {
    ++buffersMade_;
    lock.unlock();
    words.resize(kReceiveBufferWords);
  }
  return true;
}

void ReplyReceiver::Deliver(Datagram datagram) {
  {
    std::lock_guard lock(mutex_);
    received_.push_back(std::move(datagram));
  }
  changed_.notify_all();
}

ReplyReceiver::Datagram ReplyReceiver::Next() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !received_.empty() || finished_; });
  if (received_.empty()) {
    Datagram ended;
    ended.error = endedWith_ != kOk ? endedWith_ : EIO;
    return ended;
  }
  Datagram datagram = std::move(received_.front());
  received_.pop_front();
  return datagram;
}

void ReplyReceiver::GiveBack(std::vector<uint32_t> words) {
  {
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(words));
  }
  changed_.notify_all();
}

}  // namespace korvel::linux_platform
