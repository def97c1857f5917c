#include "routing/RowTextWriter.h"

#include <array>
#include <charconv>
#include <cstring>
#include <tuple>

namespace korvel {

namespace {

constexpr std::array<std::string_view, 4> kTypeNames = {"EIPFT_Other", "EIPFT_Invalid",
                                                        "EIPFT_Local", "EIPFT_Remote"};

constexpr std::array<std::string_view, 15> kProtoNames = {
    "EIPFP_Other", "EIPFP_Local", "EIPFP_NetMgt", "EIPFP_ICMP",  "EIPFP_EGP",
    "EIPFP_GGP",   "EIPFP_Hello", "EIPFP_RIP",    "EIPFP_IS_IS", "EIPFP_ES_IS",
    "EIPFP_Cisco", "EIPFP_BBN",   "EIPFP_OSPF",   "EIPFP_BGP",   "EIPFP_IPR"};

constexpr std::string_view kUnknownType = "** Unknown Ip Forward Type **";
constexpr std::string_view kUnknownProto = "** Unknown Ip Forward Forward **";

constexpr size_t kMaxDottedBytes = 15;  // 255.255.255.255
constexpr size_t kMaxSignedBytes = 11;  // -2147483648
constexpr size_t kMaxIndexBytes = 10;   // 4294967295

// Names are numbered from 1.
template <size_t N>
constexpr std::string_view NameOf(const std::array<std::string_view, N>& names, uint32_t number,
                                  std::string_view unknown) {
  return number >= 1 && number <= N ? names[number - 1] : unknown;
}

template <size_t N>
constexpr size_t LongestName(const std::array<std::string_view, N>& names,
                             std::string_view unknown) {
  size_t longest = unknown.size();
  for (std::string_view name : names) {
    longest = name.size() > longest ? name.size() : longest;
  }
  return longest;
}

// The decimal text of every byte value, so an address takes four lookups instead of four
// divisions by ten each.
struct ByteText {
  char digits[3];
  uint8_t length;
};

constexpr std::array<ByteText, 256> MakeByteTexts() {
  std::array<ByteText, 256> texts{};
  for (unsigned value = 0; value < 256; ++value) {
    ByteText& text = texts[value];
    if (value >= 100) {
      text = {{char('0' + value / 100), char('0' + value / 10 % 10), char('0' + value % 10)}, 3};
    } else if (value >= 10) {
      text = {{char('0' + value / 10), char('0' + value % 10), 0}, 2};
    } else {
      text = {{char('0' + value), 0, 0}, 1};
    }
  }
  return texts;
}

constexpr std::array<ByteText, 256> kByteTexts = MakeByteTexts();

char* Put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// The four bytes in memory order, lowest-addressed first. Each byte's three digit slots are
// copied whole and what follows overwrites the ones that are not part of the number, so the
// caller's room must reach two bytes past the address (the piece that always follows does).
char* PutDotted(char* at, uint32_t address) {
  unsigned char bytes[4];
  std::memcpy(bytes, &address, sizeof bytes);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      *at++ = '.';
    }
    const ByteText& text = kByteTexts[bytes[i]];
    std::memcpy(at, text.digits, sizeof text.digits);
    at += text.length;
  }
  return at;
}

char* PutSigned(char* at, uint32_t value) {
  return std::to_chars(at, at + kMaxSignedBytes, static_cast<int32_t>(value)).ptr;
}

// The pieces of a row's text. Each writes itself and knows the most bytes it can write, so that
// the bound of the whole text follows from the same list of pieces that writes it.
struct Literal {
  std::string_view text;
  constexpr size_t MaxBytes() const { return text.size(); }
  char* Write(char* at, const ForwardRow&) const { return Put(at, text); }
};

struct Dotted {
  uint32_t ForwardRow::*field;
  constexpr size_t MaxBytes() const { return kMaxDottedBytes; }
  char* Write(char* at, const ForwardRow& row) const { return PutDotted(at, row.*field); }
};

struct Signed {
  uint32_t ForwardRow::*field;
  constexpr size_t MaxBytes() const { return kMaxSignedBytes; }
  char* Write(char* at, const ForwardRow& row) const { return PutSigned(at, row.*field); }
};

template <size_t N>
struct Name {
  uint32_t ForwardRow::*field;
  const std::array<std::string_view, N>* names;
  std::string_view unknown;
  constexpr size_t MaxBytes() const { return LongestName(*names, unknown); }
  char* Write(char* at, const ForwardRow& row) const {
    return Put(at, NameOf(*names, row.*field, unknown));
  }
};

// "Dest:a.b.c.d Mask:a.b.c.d Gate:a.b.c.d Adapt:%d Type:%s(%d) Proto:%s(%d) Metric:%d ". A
// dotted address is followed by a piece of at least two bytes (see PutDotted).
constexpr std::tuple kRowText{
    Literal{"Dest:"},     Dotted{&ForwardRow::dwForwardDest},
    Literal{" Mask:"},    Dotted{&ForwardRow::dwForwardMask},
    Literal{" Gate:"},    Dotted{&ForwardRow::dwForwardNextHop},
    Literal{" Adapt:"},   Signed{&ForwardRow::dwForwardIfIndex},
    Literal{" Type:"},    Name<4>{&ForwardRow::dwForwardType, &kTypeNames, kUnknownType},
    Literal{"("},         Signed{&ForwardRow::dwForwardType},
    Literal{") Proto:"},  Name<15>{&ForwardRow::dwForwardProto, &kProtoNames, kUnknownProto},
    Literal{"("},         Signed{&ForwardRow::dwForwardProto},
    Literal{") Metric:"}, Signed{&ForwardRow::dwForwardMetric1},
    Literal{" "}};

constexpr size_t kRowTextBound =
    std::apply([](const auto&... pieces) { return (pieces.MaxBytes() + ...); }, kRowText);

}  // namespace

std::string_view ForwardTypeText(uint32_t type) {
  return NameOf(kTypeNames, type, kUnknownType);
}

std::string_view ForwardProtoText(uint32_t proto) {
  return NameOf(kProtoNames, proto, kUnknownProto);
}

const size_t kMaxRowTextBytes = kRowTextBound;

const size_t kMaxRowLineBytes =
    std::string_view("Row[]").size() + kMaxIndexBytes + kMaxRowTextBytes;

char* WriteRowText(char* at, const ForwardRow& row) {
  std::apply([&](const auto&... pieces) { ((at = pieces.Write(at, row)), ...); }, kRowText);
  return at;
}

char* WriteRowLine(char* at, uint32_t index, const ForwardRow& row) {
  at = Put(at, "Row[");
  at = std::to_chars(at, at + kMaxIndexBytes, index).ptr;
  *at++ = ']';
  return WriteRowText(at, row);
}

}  // namespace korvel
