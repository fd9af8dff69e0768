# doc-file.cmake: makes one installed document at build time.
#   cmake -DIN=FILE -DOUT=FILE [-DPLATFORM=linux|windows]
#         [-DPROGRAM=NAME -DTAG=TAG -DINCLUDE_DIR=DIR] [-DMANDOC=PROGRAM -DSTYLE=FILE]
#         [-DSTART=FILE] [-DCMARK=PROGRAM -DPAGE=FILE] [-DCRLF=ON] -P doc-file.cmake
# PROGRAM, TAG, INCLUDE_DIR: IN is the manual page of the program NAME,
#   whose tag lines begin with "[TAG ". Each line ".so FILE" of it is
#   replaced by FILE of the folder INCLUDE_DIR: a section that every page
#   shares, written once (man/shared/). In such a file @PROGRAM@ and @TAG@
#   stand for NAME and TAG, and text for some programs alone stands between
#   the lines
#     .\" for NAME...  and  .\" /for
#   which are dropped, keeping the block when NAME is among the names; a line
#   .\" else  in the block begins the text for every other program. Such a
#   block may hold whole platform blocks; it does not nest.
# PLATFORM: keep the text of that platform. README.md and the manual pages
#   are written once for both; a block that holds for one platform alone
#   stands between two marker lines, which are always dropped:
#     <!-- linux -->  ...  <!-- /linux -->    Markdown, the text shown on GitHub
#     <!-- windows    ...  /windows -->       Markdown, hidden on GitHub
#     .\" linux       ...  .\" /linux         manual pages
#   (any of the three forms with either platform). The block is kept for its
#   platform and left out for the other; without PLATFORM every marker is an
#   error. Blocks do not nest.
# MANDOC: IN is a manual page, OUT its HTML made by mandoc, with the rules
#   of the style sheet STYLE added to its own (a readable width, headings
#   that do not look like links).
# START: IN is README.md; its first lines up to the first "## " heading (the
#   commands that build from the source tree) become the text of START. A
#   link to a manual page's source, [NAME(1)](man/NAME.1.in) with or without
#   a #SECTION, becomes the page as installed: NAME.html#SECTION for Windows,
#   the text NAME(1) alone for Linux, where the page is read with man.
# CMARK: IN is README.md, OUT an HTML page of it: cmark-gfm renders the text
#   (after START), with its tables, and the result takes the place of the
#   line "<!-- README -->" of the page PAGE. Each heading gets the id that
#   GitHub gives it, so that links such as (#line-ends) lead there.
# CRLF: every line of OUT ends in CR LF, as Windows programs expect.
file(READ ${IN} text)

# Splits REST, which begins with a line end as the walkers below keep it, at
# its first line LINE: PIECE gets the text before that line, REST what
# follows it, again beginning with a line end.
function(split_at_line rest line piece_name rest_name)
  string(FIND "${rest}" "\n${line}\n" at)
  string(SUBSTRING "${rest}" 0 ${at} piece)
  string(LENGTH "\n${line}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${rest}" ${at} -1 rest)
  set(${piece_name} "${piece}" PARENT_SCOPE)
  set(${rest_name} "${rest}" PARENT_SCOPE)
endfunction()

# Drops the blocks of TEXT that are for other programs than PROGRAM; WHERE
# names the file in messages.
function(keep_program_blocks text where result)
  set(close "\n.\\\" /for")
  set(else "\n.\\\" else")
  set(rest "\n${text}")
  set(kept "")
  while(rest MATCHES "\n(\\.\\\\\" (/?)for( [^\n]*)?)\n")
    set(line "${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_2)
      message(FATAL_ERROR "${where}: \"${line}\" closes no block")
    endif()
    string(STRIP "${CMAKE_MATCH_3}" names)
    if(names STREQUAL "")
      message(FATAL_ERROR "${where}: \"${line}\" names no program")
    endif()
    string(REPLACE " " ";" names "${names}")
    split_at_line("${rest}" "${line}" piece rest)
    string(APPEND kept "${piece}")
    string(FIND "${rest}" "${close}\n" end)
    if(end LESS 0)
      message(FATAL_ERROR "${where}: \"${line}\" is not closed")
    endif()
    string(SUBSTRING "${rest}" 0 ${end} block)
    if("${block}\n" MATCHES "\n\\.\\\\\" for( [^\n]*)?\n")
      message(FATAL_ERROR "${where}: a block opens inside \"${line}\"")
    endif()
    # The text after a line ".\" else" is for the other programs.
    set(other "")
    string(FIND "${block}\n" "${else}\n" at)
    if(at GREATER -1)
      string(SUBSTRING "${block}" ${at} -1 other)
      string(SUBSTRING "${block}" 0 ${at} block)
      string(LENGTH "${else}" length)
      string(SUBSTRING "${other}" ${length} -1 other)
      string(FIND "${other}\n" "${else}\n" again)
      if(again GREATER -1)
        message(FATAL_ERROR "${where}: \"${line}\" has two lines \".\\\" else\"")
      endif()
    endif()
    list(FIND names "${PROGRAM}" mine)
    if(mine GREATER -1)
      string(APPEND kept "${block}")
    else()
      string(APPEND kept "${other}")
    endif()
    string(LENGTH "${close}" length)
    math(EXPR end "${end} + ${length}")
    string(SUBSTRING "${rest}" ${end} -1 rest)
  endwhile()
  string(APPEND kept "${rest}")
  string(SUBSTRING "${kept}" 1 -1 kept)
  set(${result} "${kept}" PARENT_SCOPE)
endfunction()

if(PROGRAM)
  if(NOT TAG OR NOT INCLUDE_DIR)
    message(FATAL_ERROR "PROGRAM needs TAG and INCLUDE_DIR")
  endif()
  # @PROGRAM@ and @TAG@, which a script cannot write out: it would take
  # them for variables.
  string(CONCAT program_mark "@" "PROGRAM" "@")
  string(CONCAT tag_mark "@" "TAG" "@")
  set(rest "\n${text}")
  set(text "")
  while(rest MATCHES "\n\\.so ([^\n]*)\n")
    set(name "${CMAKE_MATCH_1}")
    split_at_line("${rest}" ".so ${name}" piece rest)
    string(APPEND text "${piece}\n")
    set(file ${INCLUDE_DIR}/${name})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${IN}: \".so ${name}\": no ${file}")
    endif()
    file(READ ${file} shared)
    if(NOT shared MATCHES "\n$")
      message(FATAL_ERROR "${file}: the last line has no line end")
    endif()
    if(shared MATCHES "(^|\n)\\.so ")
      message(FATAL_ERROR "${file}: a shared section includes no other")
    endif()
    keep_program_blocks("${shared}" "${file}" shared)
    string(REPLACE "${program_mark}" "${PROGRAM}" shared "${shared}")
    string(REPLACE "${tag_mark}" "${TAG}" shared "${shared}")
    # Without its last line end: the line end of the .so line follows.
    string(REGEX REPLACE "\n$" "" shared "${shared}")
    string(APPEND text "${shared}")
  endwhile()
  string(APPEND text "${rest}")
  string(SUBSTRING "${text}" 1 -1 text)
endif()

# Goes through the marker lines in order: each piece of text before a marker
# belongs to the platform of the block it stands in ("" outside any block).
set(marker "\n(<!-- (/?)(linux|windows)( -->)?|/(linux|windows) -->|\\.\\\\\" (/?)(linux|windows))\n")
set(rest "\n${text}")
set(kept "")
set(block "")
set(block_form "")
while(rest MATCHES "${marker}")
  set(line "${CMAKE_MATCH_1}")
  if(CMAKE_MATCH_3)
    set(platform ${CMAKE_MATCH_3})
    set(closes "${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_4)
      set(form comment)
    elseif(closes)
      set(form bad)
    else()
      set(form hidden)
    endif()
  elseif(CMAKE_MATCH_5)
    set(platform ${CMAKE_MATCH_5})
    set(closes /)
    set(form hidden)
  else()
    set(platform ${CMAKE_MATCH_7})
    set(closes "${CMAKE_MATCH_6}")
    set(form roff)
  endif()
  if(NOT PLATFORM OR form STREQUAL "bad")
    message(FATAL_ERROR "${IN}: marker line \"${line}\" not expected here")
  endif()
  split_at_line("${rest}" "${line}" piece rest)
  if(block STREQUAL "" OR block STREQUAL PLATFORM)
    string(APPEND kept "${piece}")
  endif()
  if(closes)
    if(NOT block STREQUAL platform OR NOT block_form STREQUAL form)
      message(FATAL_ERROR "${IN}: \"${line}\" closes no ${platform} block of its form")
    endif()
    set(block "")
  else()
    if(NOT block STREQUAL "")
      message(FATAL_ERROR "${IN}: \"${line}\" opens a block inside the ${block} block")
    endif()
    set(block ${platform})
    set(block_form ${form})
  endif()
endwhile()
if(NOT block STREQUAL "")
  message(FATAL_ERROR "${IN}: a ${block} block is not closed")
endif()
string(APPEND kept "${rest}")
string(SUBSTRING "${kept}" 1 -1 text)

# Runs COMMAND... on a file that holds TEXT (a file next to OUT, removed
# afterwards) and puts what it printed in RESULT; stops the build when it fails.
function(convert_text text result)
  set(file ${OUT}.in-conversion)
  file(WRITE ${file} "${text}")
  execute_process(COMMAND ${ARGN} ${file} OUTPUT_VARIABLE printed RESULT_VARIABLE failed)
  file(REMOVE ${file})
  if(failed)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} ${IN} failed")
  endif()
  set(${result} "${printed}" PARENT_SCOPE)
endfunction()

if(MANDOC)
  # mandoc reads the page as kept for the platform.
  convert_text("${text}" text ${MANDOC} -T html)
  if(STYLE)
    # mandoc's own rules, then ours, which come later and so win.
    file(READ ${STYLE} style)
    string(FIND "${text}" "\n  </style>\n" at)
    if(at LESS 0)
      message(FATAL_ERROR "${MANDOC} -T html wrote no style sheet to add to")
    endif()
    string(REGEX REPLACE "\n$" "" style "${style}")
    string(REGEX REPLACE "\n" "\n    " style "\n${style}")
    string(SUBSTRING "${text}" 0 ${at} before)
    string(SUBSTRING "${text}" ${at} -1 after)
    set(text "${before}${style}${after}")
  endif()
endif()

if(START)
  string(FIND "${text}" "\n## " first_section)
  if(first_section LESS 0)
    message(FATAL_ERROR "${IN} has no section heading")
  endif()
  # Keep the title line, put START after it.
  string(FIND "${text}" "\n" title_end)
  string(SUBSTRING "${text}" 0 ${title_end} title)
  string(SUBSTRING "${text}" ${first_section} -1 rest)
  file(READ ${START} start)
  set(text "${title}\n\n${start}${rest}")
  # Links to the sources of the manual pages lead to the pages as installed.
  set(page_link "\\[([a-z0-9_]+)\\(1\\)\\]\\(man/([a-z0-9_]+)\\.1\\.in(#[A-Za-z0-9_]*)?\\)")
  if(PLATFORM STREQUAL "windows")
    string(REGEX REPLACE "${page_link}" "[\\2.html](\\2.html\\3)" text "${text}")
  else()
    string(REGEX REPLACE "${page_link}" "\\1(1)" text "${text}")
  endif()
endif()

if(CMARK)
  convert_text("${text}" html ${CMARK} -e table)
  # GitHub's ids: the heading's text in lower case, without markup and
  # punctuation, blanks made hyphens; a repeated one gets -1, -2, ...
  # Letters beyond ASCII are left out here, which no heading needs yet.
  set(rest "${html}")
  set(html "")
  set(ids "")
  while(rest MATCHES "<h([1-6])>([^\n]*)</h[1-6]>")
    set(heading "${CMAKE_MATCH_0}")
    set(level ${CMAKE_MATCH_1})
    set(inner "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "<[^>]*>" "" id "${inner}")
    string(REPLACE "&amp;" "&" id "${id}")
    string(REGEX REPLACE "&[a-z]+;|&#[0-9]+;" "" id "${id}")
    string(TOLOWER "${id}" id)
    string(REGEX REPLACE "[^a-z0-9 _-]" "" id "${id}")
    string(REPLACE " " "-" id "${id}")
    set(unique "${id}")
    set(count 0)
    list(FIND ids "${unique}" taken)
    while(taken GREATER -1)
      math(EXPR count "${count} + 1")
      set(unique "${id}-${count}")
      list(FIND ids "${unique}" taken)
    endwhile()
    list(APPEND ids "${unique}")
    string(FIND "${rest}" "${heading}" at)
    string(SUBSTRING "${rest}" 0 ${at} before)
    string(LENGTH "${heading}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
    string(APPEND html "${before}<h${level} id=\"${unique}\">${inner}</h${level}>")
  endwhile()
  string(APPEND html "${rest}")
  file(READ ${PAGE} page)
  string(FIND "${page}" "\n<!-- README -->\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "${PAGE} has no line <!-- README -->")
  endif()
  string(REPLACE "\n<!-- README -->\n" "\n${html}" text "${page}")
endif()

if(CRLF)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE ${OUT} "${text}")
