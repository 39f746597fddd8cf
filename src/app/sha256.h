// SHA-256 of a byte block, as 64 lowercase hex digits.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvane {

std::string Sha256Hex(std::span<const unsigned char> data);

}  // namespace orvane
