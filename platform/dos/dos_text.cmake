# Writes a text kept in UTF-8 with LF line ends as DOS software shipped its
# texts: code page 437, CR LF. A character that code page 437 lacks fails
# the build.
#
#   cmake -DSOURCE=in.txt -DOUTPUT=OUT.TXT -P dos_text.cmake
execute_process(COMMAND iconv -f UTF-8 -t CP437 ${SOURCE}
  OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SOURCE} is not UTF-8 text of code page 437: ${problem}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
