# whfix.awk: the White rewrite as a plain awk program, for the benchmarks
# only: it splits each White value into words and regroups them into one
# group of surnames and one of initials. Run with LC_ALL=C:
#   awk -f whfix.awk DATABASE > OUTPUT
BEGIN { RS = "\r\n?"; ORS = "\r\n" }
substr($0, 1, 7) == "[White " {
  q = index($0, "\"")
  head = substr($0, 1, q - 1)
  n = split(substr($0, q + 1, length($0) - q - 2), words, " ")
  surnames = initials = ""
  if (n >= 1) { surnames = words[1]; sub(/,$/, "", surnames) }
  if (n >= 2) initials = words[2]
  for (i = 3; i <= n; i++) {
    w = words[i]
    k = length(w)
    while (k > 1 && substr(w, k - 1, 1) ~ /[A-Z]/) k--
    surnames = surnames "_" substr(w, 1, k - 1)
    initials = initials "_" substr(w, k)
  }
  value = surnames
  if (initials != "") value = value ", " initials
  $0 = head "\"" value "\"]"
}
{ print }
