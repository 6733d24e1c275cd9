/*
 * Decodes a text in one ASCII pass, or else rereads it whole in its encoding.
 */
#include "decoders.h"

uint32_t bytes2arrayint(const char* p, size_t n, TextEncoding encoding, int32_t* digits,
                        TextFacts* facts) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  DigitSink sink{digits};
  *facts = TextFacts();
  if (read_ascii(u, LengthEnd{u + n}, sink, *facts)) return sink.clamped();
  // Without a fresh sink, values counted before the ASCII pass gave up would count twice.
  sink = DigitSink{digits};
  *facts = TextFacts();
  read_text(u, n, encoding, sink, *facts);
  return sink.clamped();
}
