/*
 * Verifies a font file's structure by walking each face's table directory and comparing every
 * table's sum with the stored one. CheckFontFile recognises collections and calls CheckFace per
 * face; the first failure ends the check and is the one told in reason. Directory bounds are
 * tested by subtracting from size, so huge offsets or lengths in the file cannot wrap past them.
 */
#include "engine/ui/FontFile.h"

#include <cstdint>
#include <vector>

namespace engine {

namespace {

uint32_t U32(const unsigned char* p) {
  // Widened before shifting: a byte of 128 or more shifted by 24 as an int would reach the sign
  // bit.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

std::string TagName(const unsigned char* p) {
  std::string tag(reinterpret_cast<const char*>(p), 4);
  // Where char is signed, bytes above 127 are negative and fall under the first test.
  for (char& c : tag)
    if (c < 32 || c > 126) c = '?';
  return "'" + tag + "'";
}

// The sum of a table's big-endian 32-bit words, the last one padded with
// zeros; in 'head', checkSumAdjustment (bytes 8 to 11) counts as zero.
uint32_t TableSum(const unsigned char* table, std::size_t length, bool isHead) {
  uint32_t sum = 0;
  for (std::size_t at = 0; at < length; at += 4) {
    unsigned char word[4] = {0, 0, 0, 0};
    // A 6-byte table gives two words, the second ending in two zero bytes; nothing past length is
    // read.
    for (std::size_t i = 0; i < 4 && at + i < length; ++i) word[i] = table[at + i];
    if (isHead && at == 8) continue;
    sum += U32(word);
  }
  return sum;
}

bool CheckFace(const unsigned char* data, std::size_t size, std::size_t at, std::string& reason) {
  if (at > size || size - at < 12) {
    reason = "it is cut short inside its table directory";
    return false;
  }
  const uint32_t version = U32(data + at);
  if (version != 0x00010000u && version != 0x4F54544Fu /* OTTO */ && version != 0x74727565u /* true */) {
    reason = "it is not a TrueType or OpenType font";
    return false;
  }
  const uint16_t tables = U16(data + at + 4);
  // At least 12 bytes are known to follow at, so the subtraction cannot wrap. Three tables need 48
  // bytes after those 12.
  if (tables == 0 || tables > 512 || size - at - 12 < std::size_t{tables} * 16) {
    reason = "its table directory is damaged or cut short";
    return false;
  }
  for (uint16_t i = 0; i < tables; ++i) {
    const unsigned char* record = data + at + 12 + std::size_t{i} * 16;
    const uint32_t stored = U32(record + 4), offset = U32(record + 8), length = U32(record + 12);
    // Offsets count from the start of the file, even for a face inside a collection, so at plays
    // no part here.
    if (offset > size || length > size - offset) {
      reason = "it is cut short inside its " + TagName(record) + " table";
      return false;
    }
    const bool isHead = U32(record) == 0x68656164u;  // head
    if (TableSum(data + offset, length, isHead) != stored) {
      reason = "its " + TagName(record) + " table is damaged (the check sum does not match)";
      return false;
    }
  }
  return true;
}

}  // namespace

bool CheckFontFile(const unsigned char* data, std::size_t size, std::string& reason) {
  if (size == 0) {
    reason = "the file is empty";
    return false;
  }
  if (size >= 12 && U32(data) == 0x74746366u) {  // ttcf: a collection of faces
    const uint32_t faces = U32(data + 8);
    if (faces == 0 || faces > 256 || (size - 12) / 4 < faces) {
      reason = "its collection header is damaged or cut short";
      return false;
    }
    for (uint32_t f = 0; f < faces; ++f)
      if (!CheckFace(data, size, U32(data + 12 + std::size_t{f} * 4), reason)) return false;
    return true;
  }
  return CheckFace(data, size, 0, reason);
}

}  // namespace engine
