#include "app/variable_edit.h"

#include <mutex>

#include "base/cp1251.h"
#include "base/numbers.h"

namespace kestrix {

namespace {

template <typename Var>
Var* Named(std::vector<Var>& store, const std::string& bare) {
  for (Var& v : store) {
    if (EqualsNoCase1251(v.name, bare)) return &v;
  }
  return nullptr;
}

}  // namespace

bool EditShownVariable(TScanThread& runner, const std::string& shownName,
                       const std::string& value) {
  if (shownName.size() < 2) return false;
  const std::string bare = shownName.substr(1);
  auto vars = runner.Vars.Lock();
  if (shownName[0] == '#') {
    TvarN* number = Named(vars->NumVars, bare);
    if (!number) return false;
    number->value = ParseInt64(value).value_or(0);
    return true;
  }
  if (shownName[0] == '$') {
    TvarS* text = Named(vars->StrVars, bare);
    if (!text) return false;
    text->value = value;
    return true;
  }
  return false;
}

}  // namespace kestrix
