#include "factory.h"

#include <cctype>
#include <stdexcept>
#include <string>

#include "fiscal.h"
#include "ie.h"

namespace {

template <class Kind>
std::unique_ptr<Ra> make() {
  return std::unique_ptr<Ra>(new Kind());
}

// Every kind name and the rule it selects. NIS, NIT and PASEP are names of
// the PIS number; RENAVAM has the same weights and digit as PIS.
struct KindRow {
  const char* name;
  std::unique_ptr<Ra> (*make)();
};

const KindRow kind_rows[] = {
    {"cpf", make<Cpf>}, {"cnpj", make<Cnpj>},   {"pis", make<Pis>},
    {"nis", make<Pis>}, {"nit", make<Pis>},     {"pasep", make<Pis>},
    {"cei", make<Cei>}, {"cns", make<CNS>},     {"titulo", make<Titulo>},
    {"cnh", make<Cnh>}, {"renavam", make<Pis>}, {"certidao", make<Certidao>},
    {"cnj", make<Cnj>}, {"caepf", make<Caepf>},
};

// The fiscal keys. The CNO keeps the CEI's number and rule.
const KindRow fiscal_kind_rows[] = {
    {"chave_acesso", make<ChaveAcesso>}, {"cno", make<Cei>},       {"nup", make<Nup>},
    {"municipio", make<Municipio>},      {"boleto", make<Boleto>},
};

}  // namespace

std::unique_ptr<Ra> factoryRa(const char* name) {
  if (name == nullptr) throw std::logic_error("basic_string: construction from null is not valid");
  std::string kind(name);
  for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const KindRow& row : kind_rows)
    if (kind == row.name) return row.make();
  for (const KindRow& row : fiscal_kind_rows)
    if (kind == row.name) return row.make();
  // Inscrição Estadual: one name per state, "ie_sp".
  for (const IeState& state : ie_states)
    if (kind == state.name) return std::unique_ptr<Ra>(new Ie(state));
  return make<Cpf>();
}
