// Every option of the command line, defined once: both grammars read options through this
// table, --help is written from it, and the tests hold the man page, the completions, the
// README's options table and the guide's options list against it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/request.h"

struct OptionDefinition {
  char shortName;              // '\0' when the option has none
  std::string_view longName;   // without the leading "--"
  std::string_view valueName;  // empty for a flag, else the name of its value in --help
  std::string_view summary;    // its line in --help
  // Applies the option, with its value when it takes one, to the request. Answers what is
  // wrong with the value, or the empty text.
  std::string (*apply)(Request& request, std::string_view value);
};

std::span<const OptionDefinition> optionTable();

// What is wrong with the options of a request taken together (two answers, an answer with the
// report's options, an option that changes no answer, a tree's option without a tree), or the
// empty text.
std::string conflictOf(const Request& request);

// nullptr when there is no such option.
const OptionDefinition* findLongOption(std::string_view longName);
const OptionDefinition* findShortOption(char shortName);
