# cmake -DOUTPUT=<header> -P WriteBuildStamp.cmake
# Writes the header with the build stamp: the local time of the build that
# last changed one of the program's sources. The build runs this only when
# a source has changed, so that building again with nothing changed (or
# configuring again) rebuilds nothing.
string(TIMESTAMP stamp "%Y-%m-%d %H:%M:%S")
file(WRITE "${OUTPUT}.tmp"
  "#pragma once\n\n"
  "// Generated at build time by cmake/WriteBuildStamp.cmake; do not edit.\n"
  "namespace buildinfo {\n\n"
  "// Local time of the build, \"yyyy-mm-dd hh:mm:ss\".\n"
  "inline constexpr char kBuildStamp[] = \"${stamp}\";\n\n"
  "} // namespace buildinfo\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
