# doc-file.cmake: makes one installed document at build time.
#   cmake -DIN=FILE -DOUT=FILE [-DPLATFORM=linux|windows] [-DMANDOC=PROGRAM]
#         [-DSTART=FILE] [-DCMARK=PROGRAM -DPAGE=FILE] [-DCRLF=ON] -P doc-file.cmake
# PLATFORM: keep the text of that platform. README.md and the manual pages
#   are written once for both; a block that holds for one platform alone
#   stands between two marker lines, which are always dropped:
#     <!-- linux -->  ...  <!-- /linux -->    Markdown, the text shown on GitHub
#     <!-- windows    ...  /windows -->       Markdown, hidden on GitHub
#     .\" linux       ...  .\" /linux         manual pages
#   (any of the three forms with either platform). The block is kept for its
#   platform and left out for the other; without PLATFORM every marker is an
#   error. Blocks do not nest.
# MANDOC: IN is a manual page, OUT its HTML made by mandoc.
# START: IN is README.md; its first lines up to the first "## " heading (the
#   commands that build from the source tree) become the text of START.
# CMARK: IN is README.md, OUT an HTML page of it: cmark-gfm renders the text
#   (after START), with its tables, and the result takes the place of the
#   line "<!-- README -->" of the page PAGE. Each heading gets the id that
#   GitHub gives it, so that links such as (#line-ends) lead there.
# CRLF: every line of OUT ends in CR LF, as Windows programs expect.
file(READ ${IN} text)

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
  string(FIND "${rest}" "\n${line}\n" at)
  string(SUBSTRING "${rest}" 0 ${at} piece)
  if(block STREQUAL "" OR block STREQUAL PLATFORM)
    string(APPEND kept "${piece}")
  endif()
  string(LENGTH "\n${line}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${rest}" ${at} -1 rest)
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
