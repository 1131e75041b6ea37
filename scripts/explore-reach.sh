#!/bin/bash
# Adds up the "explore-reach: ACTION|STATE|COUNT" lines of the state-machine
# test's logs and prints them as a table: one row per action, one column per
# kind of state, "." where the action never met the state.
#   explore-reach.sh LOG...
grep -h '^explore-reach: ' "$@" | sed 's/^explore-reach: //' | sort | awk -F'|' '
  {
    count[$1 "|" $2] += $3
    if (!($1 in actions)) { actions[$1] = 1; sorted[++m] = $1 }
    if ($2 != "all") states[$2] = 1
  }
  END {
    if (m == 0) exit
    n = 0
    order = "request held|archive held|earlier commit on site|editor open|submitted page|logged out|second member|answer lost before|refused before|killed before|web change before"
    short = "req-held|arch-held|on-site|editor|subm-page|out|2nd-mem|lost|refused|killed|web"
    k = split(order, wanted, "|")
    split(short, label, "|")
    for (i = 1; i <= k; ++i) { cols[++n] = wanted[i]; seen[wanted[i]] = 1; head[n] = label[i] }
    for (s in states) if (!(s in seen)) { cols[++n] = s; head[n] = substr(s, 1, 9) }
    printf "reach: how often each action met each state (\".\": never)\n"
    printf "%-26s %6s", "action", "all"
    for (i = 1; i <= n; ++i) printf " %9.9s", head[i]
    printf "\n"
    for (a = 1; a <= m; ++a) {
      act = sorted[a]
      printf "%-26.26s %6d", act, count[act "|all"]
      for (i = 1; i <= n; ++i) {
        c = count[act "|" cols[i]]
        if (c == "") printf " %9s", "."; else printf " %9d", c
      }
      printf "\n"
    }
    printf "columns:"
    for (i = 1; i <= n; ++i) printf " %s = %s;", head[i], cols[i]
    printf "\n"
  }'
