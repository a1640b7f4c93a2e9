# Sourced by the benchmark scripts: one line per goal of a figure, which
# bench/all.sh gathers into its summary.
#   bench_goal TEXT VALUE LIMIT UNIT [at-least]
# prints "goal: TEXT: VALUE UNIT (goal <= LIMIT UNIT) met|NOT met"; with
# "at-least" the goal is VALUE >= LIMIT. An empty VALUE is "not measured".
bench_goal() {
  local text=$1 value=$2 limit=$3 unit=$4 mode=${5:-at-most}
  local sign="<="
  [ "$mode" = at-least ] && sign=">="
  if [ -z "$value" ]; then
    echo "goal: $text: not measured (goal $sign $limit $unit)"
    return
  fi
  awk -v t="$text" -v v="$value" -v l="$limit" -v u="$unit" -v s="$sign" 'BEGIN {
    met = (s == "<=") ? (v + 0 <= l + 0) : (v + 0 >= l + 0)
    if (u != "") u = " " u
    printf "goal: %s: %s%s (goal %s %s%s) %s\n", t, v, u, s, l, u, met ? "met" : "NOT met" }'
}
