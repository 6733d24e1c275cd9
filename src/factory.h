#ifndef QUINTAREL_FACTORY_H
#define QUINTAREL_FACTORY_H

#include <memory>

// The factory stands above the rules of every kind, the IE states' among
// them, so that no rule needs to know another.
#include "ra.h"

// A new document object for a kind name of the table in factory.cpp, in any
// case; any other name gives a CPF.
std::unique_ptr<Ra> factoryRa(const char* name);

#endif  // QUINTAREL_FACTORY_H
