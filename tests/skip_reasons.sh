#!/bin/sh
# Says why each test that the last ctest run skipped was skipped, which ctest
# itself shows only with -V. ctest runs it after the tests (CTestCustom.cmake's
# CTEST_CUSTOM_POST_TEST) over DIR, which it empties before them, and where
# each GoogleTest run leaves its XML report, named for the test, and a script
# that skips its reason, as NAME.txt. A report holding more tests than its
# name (a whole suite's) names the test too.
dir=$1
[ -d "$dir" ] || exit 0
find "$dir" -type f \( -name '*.xml' -o -name '*.txt' \) | LC_ALL=C sort |
  xargs -r -d '\n' awk -v dir="$dir" '
    function attribute(name) {
      if (!match($0, name "=\"[^\"]*\""))
        return ""
      return substr($0, RSTART + length(name) + 2, RLENGTH - length(name) - 3)
    }
    function unescaped(text) {
      gsub(/&#x0A;/, " ", text); gsub(/&apos;/, "'\''", text); gsub(/&quot;/, "\"", text)
      gsub(/&lt;/, "<", text); gsub(/&gt;/, ">", text); gsub(/&amp;/, "\\&", text)
      return text
    }
    function say(test, reason) {
      said[++count] = (test == report ? test : report ", " test) ": " (reason == "" ? "no reason given" : reason)
    }
    FNR == 1 { report = substr(FILENAME, length(dir) + 2); sub(/\.(xml|txt)$/, "", report) }
    FILENAME ~ /\.txt$/ { say(report, $0); next }
    /<testcase / { test = unescaped(attribute("classname") "." attribute("name")) }
    /<skipped message="/ {
      # The message is the place of GTEST_SKIP, a newline, then its words.
      reason = attribute("message")
      sub(/^[^&]*&#x0A;/, "", reason)
      say(test, unescaped(reason))
    }
    END {
      if (count > 0)
        print "Skipped, and why:"
      for (i = 1; i <= count; ++i)
        print "  " said[i]
    }'
