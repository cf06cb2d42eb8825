#!/bin/sh
# Checks the commit messages since the rule began: a subject of at most 72 characters, which
# every log line shows whole, and a body that says why; merges too. Run by scripts/test.sh;
# scripts/git-hooks/commit-msg checks a message as it is written.
set -eu
cd "$(dirname "$0")/.."
# The last commit before the rule.
since=28e39988c6500cc83f66e993f8b3244cae2a7a7c
if ! git cat-file -e "$since^{commit}" 2>/dev/null; then
    echo "check-commits: $since is not in this clone (shallow?); commit messages not checked" >&2
    exit 0
fi
bad=0
for commit in $(git rev-list "$since..HEAD"); do
    if ! git log -1 --format=%B "$commit" | sh scripts/git-hooks/commit-msg /dev/stdin 2>/dev/null; then
        echo "commit $(git log -1 --format='%h %s' "$commit"):" >&2
        git log -1 --format=%B "$commit" | sh scripts/git-hooks/commit-msg /dev/stdin || true
        bad=1
    fi
done
exit "$bad"
