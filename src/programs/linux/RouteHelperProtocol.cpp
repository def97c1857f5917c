/*
 * Turns requests and answers into fixed-size records and back, and turns away records of the wrong
 * form. Each encoder and its reader are mirror images: a field's position is nothing but its turn
 * among the Put or Get calls, so both must change together. A request is first pulled apart whole,
 * then its header is compared with constants, then its kind decides which flags and which shape of
 * row may pass. Nothing is kept between calls, and a rejected record shows only as an empty
 * optional, without a reason.
 */
#include "programs/linux/RouteHelperProtocol.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>

#include "handler/RouteRowCodec.h"
#include "platform/linux/route/LinuxRouteKey.h"
#include "platform/linux/route/RouteRowMapping.h"

namespace korvel::route_helper {

namespace {

constexpr uint8_t kTemporaryFlag = 0x01;

// Writes and reads fixed little-endian fields at a running offset.
class RecordWriter {
 public:
  explicit RecordWriter(std::span<uint8_t> bytes) : bytes_(bytes) {}

  // The argument's type sets how many bytes are written, so the casts at the call sites are part
  // of the record layout. The lowest byte goes first whatever the machine's own order: the
  // version, a uint16_t of 1, becomes 01 00.
  template <class Unsigned>
  void Put(Unsigned value) {
    for (size_t i = 0; i < sizeof(Unsigned); ++i) {
      bytes_[at_++] = static_cast<uint8_t>(value >> (8 * i));
    }
  }
  // Like Put, this does not check for room: the record must be large enough for all that is
  // written to it.
  void PutBytes(std::span<const uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at_));
    at_ += bytes.size();
  }

 private:
  std::span<uint8_t> bytes_;
  size_t at_ = 0;
};

// Reads do not check the offset against the end, so ReadRequest and ReadAnswer compare the
// record's size before making one.
class RecordReader {
 public:
  explicit RecordReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  template <class Unsigned>
  Unsigned Get() {
    Unsigned value = 0;
    for (size_t i = 0; i < sizeof(Unsigned); ++i) {
      // Each byte is widened to the result type before the shift, so that high bytes land in their
      // place: 01 00 reads back as 1 | 0 << 8 = 1.
      value = static_cast<Unsigned>(value | static_cast<Unsigned>(bytes_[at_++]) << (8 * i));
    }
    return value;
  }
  void GetBytes(std::span<uint8_t> out) {
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), out.size(), out.begin());
    at_ += out.size();
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

// The row as every route between Korvel's processes travels (RouteRowCodec.h).
void PutRow(RecordWriter& out, const ForwardRow& row) {
  std::array<uint8_t, kRouteRowBytes> bytes{};
  EncodeRouteRow(row, bytes);
  out.PutBytes(bytes);
}

ForwardRow GetRow(RecordReader& in) {
  std::array<uint8_t, kRouteRowBytes> bytes{};
  in.GetBytes(bytes);
  return DecodeRouteRow(bytes);
}

// What every row shows whatever route it is: the fields the Linux table never fills.
bool HasUnusedFieldsClear(const ForwardRow& row) {
  return row.dwForwardPolicy == 0 && row.dwForwardAge == 0 && row.dwForwardNextHopAS == 0 &&
         row.dwForwardMetric2 == kUnusedMetric && row.dwForwardMetric3 == kUnusedMetric &&
         row.dwForwardMetric4 == kUnusedMetric && row.dwForwardMetric5 == kUnusedMetric;
}

// A network: a contiguous mask, and no address bits outside it.
bool IsNetwork(uint32_t destination, uint32_t mask) {
  return linux_platform::PrefixLengthFromMask(mask).has_value() && (destination & ~mask) == 0;
}

// A row as the route primitives build it before creating: a network, carrying no platform
// identity. What kind of route it may be is the policy's question (HelperPolicy.h).
std::optional<ForwardRow> CheckedRowToCreate(const ForwardRow& row) {
  if (!IsNetwork(row.dwForwardDest, row.dwForwardMask) || !HasUnusedFieldsClear(row) ||
      row.key != RouteKey{}) {
    return std::nullopt;
  }
  // Starting from a default row leaves the key and the other fields not assigned below at their
  // defaults.
  ForwardRow checked;
  checked.dwForwardDest = row.dwForwardDest;
  checked.dwForwardMask = row.dwForwardMask;
  checked.dwForwardNextHop = row.dwForwardNextHop;
  checked.dwForwardIfIndex = row.dwForwardIfIndex;
  checked.dwForwardType = row.dwForwardType;
  checked.dwForwardProto = row.dwForwardProto;
  checked.dwForwardMetric1 = row.dwForwardMetric1;
  checked.dwForwardMetric2 = checked.dwForwardMetric3 = checked.dwForwardMetric4 =
      checked.dwForwardMetric5 = kUnusedMetric;
  return checked;
}

// A row as the Linux table lists a route: a canonical key, of a table, whose prefix length, type,
// protocol and priority agree with the row's own fields. Which table is the policy's question.
std::optional<ForwardRow> CheckedListedRow(const ForwardRow& row) {
  // Decoding and encoding again must give the same key, so a key with content that the decoder
  // drops or normalises is refused, and one route cannot arrive under two different keys.
  const linux_platform::LinuxRouteKey key = linux_platform::DecodeRouteKey(row.key);
  if (linux_platform::EncodeRouteKey(key) != row.key || key.table == RT_TABLE_UNSPEC ||
      key.prefixLength > 32 || key.type == RTN_UNSPEC || key.type > RTN_MAX ||
      key.nextHopCount == 0) {
    return std::nullopt;
  }
  // The prefix length is known to be at most 32 by now, so it can be turned into a mask. Either
  // result of ForwardTypeOf is accepted for the key's type, and a key without a priority requires
  // metric 1 to be zero.
  if (row.dwForwardMask != linux_platform::MaskFromPrefixLength(key.prefixLength) ||
      !IsNetwork(row.dwForwardDest, row.dwForwardMask) || !HasUnusedFieldsClear(row) ||
      row.dwForwardProto != linux_platform::ForwardProtoOf(key.protocol) ||
      (row.dwForwardType != linux_platform::ForwardTypeOf(key.type, true) &&
       row.dwForwardType != linux_platform::ForwardTypeOf(key.type, false)) ||
      (!key.hasPriority && row.dwForwardMetric1 != 0)) {
    return std::nullopt;
  }
  ForwardRow checked;
  checked.dwForwardDest = row.dwForwardDest;
  checked.dwForwardMask = linux_platform::MaskFromPrefixLength(key.prefixLength);
  checked.dwForwardNextHop = row.dwForwardNextHop;
  checked.dwForwardIfIndex = row.dwForwardIfIndex;
  checked.dwForwardType = row.dwForwardType;
  checked.dwForwardProto = linux_platform::ForwardProtoOf(key.protocol);
  checked.dwForwardMetric1 = row.dwForwardMetric1;
  checked.dwForwardMetric2 = checked.dwForwardMetric3 = checked.dwForwardMetric4 =
      checked.dwForwardMetric5 = kUnusedMetric;
  checked.key = linux_platform::EncodeRouteKey(key);
  return checked;
}

// The row a request of this kind may carry, rebuilt from the values read.
std::optional<ForwardRow> CheckedRow(RequestKind kind, const ForwardRow& row) {
  switch (kind) {
    case RequestKind::kCreate:
      return CheckedRowToCreate(row);
    case RequestKind::kDelete:
    case RequestKind::kForget:
    case RequestKind::kAdopt:
      return CheckedListedRow(row);
    // A goodbye names no route, so only the default row passes.
    case RequestKind::kGoodbye:
      if (row == ForwardRow{}) {
        return ForwardRow{};
      }
      return std::nullopt;
  }
  // Reached only by a value outside the enumeration, which ReadRequest has already filtered out
  // with IsKnownKind.
  return std::nullopt;
}

// A range test, which holds because the kinds are numbered without gaps from 1 to 5: 0 and 6 are
// refused. A kind added after kAdopt has to become the upper bound here.
bool IsKnownKind(uint16_t kind) {
  return kind >= static_cast<uint16_t>(RequestKind::kCreate) &&
         kind <= static_cast<uint16_t>(RequestKind::kAdopt);
}

}  // namespace

// Checks nothing itself: a row or flag that does not suit the kind is encoded as given and refused
// by ReadRequest. The fields before the row take 4 + 2 + 2 + 4 + 2 + 1 + 1 + 4 = 20 bytes, the
// first term of kRequestBytes.
RequestRecord EncodeRequest(const Request& request) {
  RequestRecord record{};
  RecordWriter out(record);
  out.Put(kRecordMark);
  out.Put(kProtocolVersion);
  out.Put(static_cast<uint16_t>(request.kind));
  out.Put(static_cast<uint32_t>(kRequestBytes));
  out.Put(static_cast<uint16_t>(AF_INET));
  out.Put(static_cast<uint8_t>(request.temporary ? kTemporaryFlag : 0));
  out.Put(uint8_t{0});
  out.Put(static_cast<uint32_t>(RT_TABLE_MAIN));
  PutRow(out, request.row);
  out.Put(uint32_t{0});
  return record;
}

std::optional<Request> ReadRequest(std::span<const uint8_t> record) {
  if (record.size() != kRequestBytes) {
    return std::nullopt;
  }
  RecordReader in(record);
  const auto mark = in.Get<uint32_t>();
  const auto version = in.Get<uint16_t>();
  const auto kind = in.Get<uint16_t>();
  // Only compared with the constant below; it never decides how much is read.
  const auto size = in.Get<uint32_t>();
  const auto family = in.Get<uint16_t>();
  const auto flags = in.Get<uint8_t>();
  const auto reserved = in.Get<uint8_t>();
  const auto table = in.Get<uint32_t>();
  const ForwardRow row = GetRow(in);
  const auto trailer = in.Get<uint32_t>();
  if (mark != kRecordMark || version != kProtocolVersion || !IsKnownKind(kind) ||
      size != kRequestBytes || family != AF_INET || reserved != 0 || trailer != 0 ||
      table != RT_TABLE_MAIN) {
    return std::nullopt;
  }
  Request request;
  request.kind = static_cast<RequestKind>(kind);
  // With kCreate, flags 0x01 leave nothing over and pass, while 0x02 is refused; with any other
  // kind even 0x01 is refused.
  const uint8_t allowedFlags = request.kind == RequestKind::kCreate ? kTemporaryFlag : 0;
  if ((flags & ~allowedFlags) != 0) {
    return std::nullopt;
  }
  request.temporary = (flags & kTemporaryFlag) != 0;
  std::optional<ForwardRow> checked = CheckedRow(request.kind, row);
  if (!checked) {
    return std::nullopt;
  }
  request.row = *checked;
  return request;
}

AnswerRecord EncodeAnswer(const Answer& answer) {
  AnswerRecord record{};
  RecordWriter out(record);
  out.Put(kRecordMark);
  out.Put(kProtocolVersion);
  out.Put(static_cast<uint16_t>(answer.kind));
  // Put takes its width from Status, which must stay four bytes wide to match the uint32_t that
  // ReadAnswer gets.
  out.Put(answer.status);
  out.Put(uint32_t{0});
  return record;
}

// Any status value is accepted, and so is either kind at any time: whether a kReady or a kDone is
// due is decided by RouteHelperChild, which knows if it is starting or asking.
std::optional<Answer> ReadAnswer(std::span<const uint8_t> record) {
  if (record.size() != kAnswerBytes) {
    return std::nullopt;
  }
  RecordReader in(record);
  const auto mark = in.Get<uint32_t>();
  const auto version = in.Get<uint16_t>();
  const auto kind = in.Get<uint16_t>();
  const auto status = in.Get<uint32_t>();
  const auto reserved = in.Get<uint32_t>();
  if (mark != kRecordMark || version != kProtocolVersion || reserved != 0 ||
      (kind != static_cast<uint16_t>(AnswerKind::kReady) &&
       kind != static_cast<uint16_t>(AnswerKind::kDone))) {
    return std::nullopt;
  }
  return Answer{static_cast<AnswerKind>(kind), status};
}

}  // namespace korvel::route_helper
