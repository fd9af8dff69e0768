// windows_fixtures.h: what several files of windows/ share: the layouts of
// names outside every one-byte code page, which rows (unicode_names.cpp) and
// checks (windows_checks.cpp) both take, and the Windows programs' own bytes,
// which rows copy into folders of their own.
#pragma once

#include <string>
#include <string_view>

#include "e2e/e2e_case.h"

namespace velmora {

// `name` in `folder`, both relative with "/" between folders.
std::string In(const std::string& folder, const std::string& name);

// Names that no one-byte code page holds: Cyrillic, Greek, CJK, emoji
// outside the Basic Multilingual Plane (a surrogate pair in UTF-16), and
// blanks among them, as the database's file name, as the folder that
// receives new.pgn, and as the current folder. The argument is written as on
// Windows; the test hands it to wine as UTF-8, which Wine passes on as UTF-16
// (wine_passes_utf8_arguments_as_utf16 checks that), and the program must
// find the file of that name.
struct UnicodeLayout {
  std::string_view name = {};
  std::string input = {};     // the database, below the case's directory
  std::string cwd = {};       // the current folder, which holds evfix.txt
  std::string argument = {};  // @DIR@ is the case's directory
};
inline const UnicodeLayout kUnicodeLayouts[] = {
    {"cyrillic_file_name", "Задачи.pgn", "", "Задачи.pgn"},
    {"cyrillic_folder", "Задачи/in.pgn", "", "Задачи\\in.pgn"},
    {"greek_file_name", "Μελέτες.pgn", "", "Μελέτες.pgn"},
    {"greek_folder", "Μελέτες/in.pgn", "", "Μελέτες\\in.pgn"},
    {"cjk_file_name", "棋譜.pgn", "", "棋譜.pgn"},
    {"cjk_folder", "棋譜/in.pgn", "", "棋譜\\in.pgn"},
    {"emoji_file_name", "♞🏆.pgn", "", "♞🏆.pgn"},
    {"emoji_folder", "♞🏆/in.pgn", "", "♞🏆\\in.pgn"},
    {"blanks_in_a_file_name", "Этюды 2024 года.pgn", "", "Этюды 2024 года.pgn"},
    {"blanks_in_a_folder", "Мои этюды/in.pgn", "", "Мои этюды\\in.pgn"},
    {"every_script_in_one_path", "Задачи/Μελέτες/棋譜 ♞🏆.pgn", "", "Задачи\\Μελέτες\\棋譜 ♞🏆.pgn"},
    {"slashes_between_the_folders", "棋譜/♞🏆/in.pgn", "", "棋譜/♞🏆/in.pgn"},
    {"absolute_path_with_drive", "Задачи/棋譜/in.pgn", "elsewhere", "@DIR@\\Задачи\\棋譜\\in.pgn"},
    {"current_folder_of_such_a_name", "Μελέτες/in.pgn", "Задачи 🏆", "..\\Μελέτες\\in.pgn"},
};

// The bytes of the Windows program, for rows that start a copy of it from a
// folder or under a name of their own.
std::string WindowsProgramBytes(Program program);

}  // namespace velmora
