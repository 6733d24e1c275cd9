#ifndef QUINTAREL_SIZES_H
#define QUINTAREL_SIZES_H

#include <cstdint>

// The sizes that the readers below the rules and the rules themselves agree
// on. They stand here, at the rules' floor, so that the rules need neither
// the text decoders nor the number splits to know them.

// Slots of a digit array: room for the longest kind (the 48 digits of an
// arrecadação boleto's line) and one more, so that a text one value too
// long is still seen whole before it is rejected.
const uint32_t digit_capacity = 49;

// Kinds longer than this have no exact number form: neither a double nor a
// 64-bit integer holds all their values, so numbers of them are no document.
const uint32_t largest_number_size = 18;

#endif  // QUINTAREL_SIZES_H
