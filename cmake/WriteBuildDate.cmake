# Writes the day of the build into a source file: cmake -DOUTPUT=file -P WriteBuildDate.cmake
# Local time, or SOURCE_DATE_EPOCH when that is set (reproducible builds). The file
# is touched only when the date changed, so a build on a new day recompiles this
# one small source and every other build nothing.
if(NOT OUTPUT)
  message(FATAL_ERROR "WriteBuildDate.cmake: OUTPUT is not set")
endif()

string(TIMESTAMP year "%Y")
string(TIMESTAMP month "%m")
string(TIMESTAMP day "%d")
string(REGEX REPLACE "^0" "" month "${month}")
string(REGEX REPLACE "^0" "" day "${day}")

set(content "// Written by cmake/WriteBuildDate.cmake at every build; do not edit.
#include \"ui/editor/BuildInfo.h\"

kelvarine::BuildInfo::Date kelvarine::BuildInfo::buildDate() noexcept
{
    return { ${year}, ${month}, ${day} };
}
")

file(WRITE "${OUTPUT}.new" "${content}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
