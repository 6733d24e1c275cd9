/*
 * Makes a new document object, owned by the caller, from a kind's name in any letter case.
 */
#include "ra.h"

#include <cctype>
#include <stdexcept>
#include <string>

std::unique_ptr<Ra> factoryRa(const char* name) {
  if (name == nullptr) throw std::logic_error("basic_string: construction from null is not valid");
  std::string kind(name);
  for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (kind == "pis") return std::unique_ptr<Ra>(new Pis());
  if (kind == "cns") return std::unique_ptr<Ra>(new CNS());
  if (kind == "cei") return std::unique_ptr<Ra>(new Cei());
  if (kind == "cnpj") return std::unique_ptr<Ra>(new Cnpj());
  // Any name not matched above, the empty one included, gets CPF rules without an error.
  return std::unique_ptr<Ra>(new Cpf());
}
