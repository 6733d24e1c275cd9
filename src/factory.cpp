#include "factory.h"

#include <cctype>
#include <stdexcept>
#include <string>

#include "fiscal.h"
#include "ie.h"
#include "kind_table.h"

namespace {

template <class Kind>
std::unique_ptr<Ra> make() {
  return std::unique_ptr<Ra>(new Kind());
}

// Every kind name and the rule it selects, from the kind table
// (tools/kinds.tsv). NIS, NIT and PASEP are names of the PIS number;
// RENAVAM has the same weights and digit as PIS.
struct KindRow {
  const char* name;
  std::unique_ptr<Ra> (*make)();
};

#define QUINTAREL_FACTORY_ROW(name, rule) {name, make<rule>},
const KindRow kind_rows[] = {QUINTAREL_KIND_ROWS(QUINTAREL_FACTORY_ROW)};
#undef QUINTAREL_FACTORY_ROW

// The names only the package's own R code reads with, each a rule read for
// a purpose of that code: no user kind (R refuses every name outside the
// kind table), and so no row of it. "chave_acesso_campos": an access key
// whose fields hold, the emitter's own check digits aside; "boleto_barras":
// a barcode completed with its general check digit.
const KindRow native_rows[] = {
    {"chave_acesso_campos", make<ChaveAcessoCampos>},
    {"boleto_barras", make<BoletoBarras>},
};

}  // namespace

std::unique_ptr<Ra> factoryRa(const char* name) {
  if (name == nullptr) throw std::logic_error("basic_string: construction from null is not valid");
  std::string kind(name);
  for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const KindRow& row : kind_rows)
    if (kind == row.name) return row.make();
  for (const KindRow& row : native_rows)
    if (kind == row.name) return row.make();
  // Inscrição Estadual: one name per state, "ie_sp".
  for (const IeState& state : ie_states)
    if (kind == state.name) return std::unique_ptr<Ra>(new Ie(state));
  return make<Cpf>();
}
