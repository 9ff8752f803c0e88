# The soak's verdict on memory, apart from the run so it can be checked on a
# recorded series: source this file, then feed soak_judge the samples, one
# "seconds kB" pair a line, with the limit in kB a minute.
#
# The first minutes of a run grow while levels, textures, sounds and the
# driver's caches are first loaded (about 10% in the first two minutes of a
# run that is flat after), so a baseline taken early fails a flat run. A leak
# shows as a steady rise: the verdict is the least-squares slope of the later
# half of the samples, which the warm-up does not reach and the rise and fall
# of each match's loading averages out of.
soak_judge() {
  local limit="$1"
  awk -v limit="$limit" '
    NF >= 2 && $1 ~ /^[0-9.]+$/ && $2 ~ /^[0-9]+$/ { t[n] = $1; m[n] = $2; ++n }
    END {
      from = int(n / 2)
      count = n - from
      if (count < 4) {
        printf "Soak failed: %d memory samples, too few to judge (4 are needed in the later half)\n", n
        exit 1
      }
      for (i = from; i < n; ++i) { st += t[i]; sm += m[i] }
      mt = st / count; mm = sm / count
      for (i = from; i < n; ++i) { sxy += (t[i] - mt) * (m[i] - mm); sxx += (t[i] - mt) ^ 2 }
      if (sxx == 0) {
        print "Soak failed: the later samples were all taken at one time"
        exit 1
      }
      slope = sxy / sxx * 60
      printf "Memory: %.0f kB a minute over the later half (%d samples from %s s), limit %d kB a minute\n", slope, count, t[from], limit
      if (slope > limit) {
        print "Soak failed: memory kept growing"
        exit 1
      }
    }'
}
