# evfix.awk: the Event rewrite as a plain awk program, for the benchmarks
# only: it reads evfix.txt into an array, splits each Event value into words,
# sorts them into source, suffix, award and remarks, looks the source up and
# composes the new value. Run with LC_ALL=C:
#   awk -f evfix.awk DATABASE > OUTPUT      (troubles.txt in the current directory)
BEGIN {
  RS = "\r\n?"; ORS = "\r\n"
  while ((getline entry < "evfix.txt") > 0) {
    if (index(entry, "/*")) continue
    p = index(entry, " ")
    abbreviation = trim(substr(entry, 1, p - 1))
    if (!(abbreviation in fullName)) fullName[abbreviation] = trim(substr(entry, p + 1))
  }
  close("evfix.txt")
}
function trim(s) { sub(/^[\001- ]+/, "", s); sub(/[\001- ]+$/, "", s); return s }
substr($0, 1, 7) == "[Event " {
  q = index($0, "\"")
  head = substr($0, 1, q - 1)
  n = split(substr($0, q + 1, length($0) - q - 2), words, " ")
  source = suffix = award = remarks = ""
  for (i = 1; i <= n; i++) {
    w = words[i]
    a = index(w, ".c") + index(w, ".p") + index(w, ".hm")
    r = index(w, "{") + index(w, "@")
    s = index(w, "#") + index(w, "-")
    if (r) remarks = remarks == "" ? w : remarks " " w
    else if (!a && !s) source = w
    else {
      if (s) { source = substr(w, 1, s - 1); suffix = substr(w, s) }
      if (a) award = w
    }
  }
  name = source in fullName ? fullName[source] : ""
  if (name == "") { name = source; unknown++; print "unknown: " source > "troubles.txt" }
  value = name suffix
  if (award != "") value = value " " award
  if (remarks != "") value = value " " remarks
  $0 = head "\"" value "\"]"
  if (length($0) > 50) { long++; print "to long: " $0 > "troubles.txt" }
}
{ print }
