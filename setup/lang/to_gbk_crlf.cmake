# cmake -DINPUT=<UTF-8 source> -DOUTPUT=<file> -P to_gbk_crlf.cmake
# The shipped language files are GBK with CR LF line ends; the sources stay
# UTF-8 with LF so that they can be read and edited anywhere.
execute_process(COMMAND iconv -f UTF-8 -t GBK "${INPUT}"
                OUTPUT_VARIABLE gbk ERROR_VARIABLE problem RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "iconv cannot convert ${INPUT} to GBK: ${problem}")
endif()
string(REPLACE "\n" "\r\n" crlf "${gbk}")
file(WRITE "${OUTPUT}" "${crlf}")
