#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "handler/RouteRowCodec.h"
#include "platform/IpHelper.h"

namespace korvel::route_helper {

// The conversation between the dialog and korvel-route-helper, over the helper's standard input
// (requests) and output (answers). Every message is one record of a fixed size, written field by
// field in little-endian order, so a reader never has to trust a length it was sent; each starts
// with a mark and the protocol's version, which both ends are built with.
constexpr uint32_t kRecordMark = 0x6C76726B;  // "krvl"
constexpr uint16_t kProtocolVersion = 1;

// What the dialog may ask. Nothing else reaches the kernel through the helper.
enum class RequestKind : uint16_t {
  kCreate = 1,   // one IPv4 route in the main table, as the route primitives build it
  kDelete = 2,   // one route exactly as the dialog listed it
  kForget = 3,   // a temporary route the dialog no longer answers for; nothing is sent anywhere
  kGoodbye = 4,  // the dialog ends in order: its temporary routes are its own teardown's work
  kAdopt = 5,    // a temporary route an earlier helper made, handed on after that helper ended;
                 // it is remembered as if made here, and nothing is sent anywhere
};

struct Request {
  RequestKind kind = RequestKind::kGoodbye;
  // kCreate only: the route handler's route, which the helper deletes if the dialog goes without
  // its goodbye.
  bool temporary = false;
  // kCreate: the row to make, as the route primitives build it (no key). kDelete: the row as the
  // table listed it, key included. kForget, kAdopt: the route as its creation was identified.
  ForwardRow row;
};

// Record layout: mark u32, version u16, kind u16, record size u32, address family u16, flags u8,
// reserved u8, routing table u32, the row as RouteRowCodec lays it out (as the Windows watcher's
// notes carry it too), then four reserved bytes. Reserved bytes and unused fields are zero.
constexpr size_t kRequestBytes = 20 + kRouteRowBytes + 4;
using RequestRecord = std::array<uint8_t, kRequestBytes>;

RequestRecord EncodeRequest(const Request& request);

// Reads one record and checks its form: its size, mark, version, kind, the IPv4 family, the main
// table, the flags and reserved bytes, and the shape of row the kind carries (see
// RouteHelperProtocol.cpp). Nothing for a record that is not one the dialog's encoder could have
// written. Which routes a request may name is HelperPolicy's question, asked after this one. The
// row of the answer is built from the values read, not copied from the record.
std::optional<Request> ReadRequest(std::span<const uint8_t> record);

enum class AnswerKind : uint16_t {
  kReady = 1,  // the helper runs with the right to change routes; status: its kernel socket
  kDone = 2,   // one request carried out or refused; status: what the platform answered
};

struct Answer {
  AnswerKind kind = AnswerKind::kDone;
  Status status = kStatusOk;
};

// Mark u32, version u16, kind u16, status u32, reserved u32.
constexpr size_t kAnswerBytes = 16;
using AnswerRecord = std::array<uint8_t, kAnswerBytes>;

AnswerRecord EncodeAnswer(const Answer& answer);
std::optional<Answer> ReadAnswer(std::span<const uint8_t> record);

}  // namespace korvel::route_helper
