# doc-file.cmake: makes one installed document at build time.
#   cmake -DIN=FILE -DOUT=FILE [-DMANDOC=PROGRAM] [-DSTART=FILE] [-DCRLF=ON] -P doc-file.cmake
# MANDOC: IN is a manual page, OUT its HTML made by mandoc.
# START: IN is README.md; its first lines up to the first "## " heading (the
#   commands that build from the source tree) become the text of START.
# CRLF: every line of OUT ends in CR LF, as Windows programs expect.
if(MANDOC)
  execute_process(COMMAND ${MANDOC} -T html ${IN}
                  OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "mandoc -T html ${IN} failed")
  endif()
else()
  file(READ ${IN} text)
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

if(CRLF)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE ${OUT} "${text}")
