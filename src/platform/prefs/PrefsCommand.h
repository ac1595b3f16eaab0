#pragma once
// The support tool on the preference store ("stuntbike prefs ..."):
//
//   list                   every key, one a line: KEY<TAB>TYPE<TAB>VALUE, sorted
//                          by key; TYPE is int, float or string. Tabs, line
//                          breaks, backslashes and other control characters in
//                          keys and values are written as \t \n \r \\ \xHH.
//   get KEY                the value as stored, then a line break
//   set KEY TYPE VALUE     TYPE int (32-bit), float (32-bit) or string; an int
//                          or float VALUE must parse completely
//   delete KEY
//   clear                  deletes every key
//   help
//
// Exit codes: 0 done; 1 no such key (get, delete); 2 bad command line, type or
// value; 3 the change could not be saved (set, delete and clear change nothing
// when the store cannot write, and say why). Changes are flushed before
// returning. A game running at the same time does not see the change until it
// restarts.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "prefs/PrefsStore.h"

namespace prefs {

// The words after "prefs" as typed: the command, then its arguments by
// position, each taken verbatim (so "-5", "--x", "[1,2,3]" or a JSON record
// is a value), then optionally "--data-dir DIR" or "--data-dir=DIR".
struct PrefsWords {
    std::vector<std::string> args;  // the command and its arguments
    std::optional<std::string> dataDir;
    std::string error;  // not empty: the words are not a command line
};
PrefsWords parsePrefsWords(const std::vector<std::string>& words);

// args are the words after "prefs" (args[0] is the subcommand).
int runPrefsCommand(PrefsStore& store, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err);

}  // namespace prefs
