# Renders a manual page as plain ASCII text with Windows line ends, for
# Notepad:  cmake -DMAN=man -DPAGE=man/missions.6 -DOUT=missions.txt -P render-man-page.cmake
set(ENV{MANWIDTH} 80)
set(ENV{LC_ALL} C.UTF-8)
unset(ENV{MAN_KEEP_FORMATTING})
execute_process(COMMAND ${MAN} -E ascii -l ${PAGE}
                OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
if(status OR NOT text)
  message(FATAL_ERROR "${PAGE}: man could not render it: ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
