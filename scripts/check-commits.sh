#!/bin/sh
# Checks the commit messages since the rules began: a subject of at most 72 characters, which
# every log line shows whole, and a body that says why; later also body lines of at most 72
# characters. Merges too. Run by scripts/test.sh; scripts/git-hooks/commit-msg checks a message
# as it is written.
set -eu
cd "$(dirname "$0")/.."
# The last commit before the rule of the subject and the body, and the last before the rule of
# the body's width: published history is not rewritten.
since=28e39988c6500cc83f66e993f8b3244cae2a7a7c
body_width_since=3b1b371ab5ee140d01dd12e9c50d3495cd5ebea3
for commit in "$since" "$body_width_since"; do
    if ! git cat-file -e "$commit^{commit}" 2>/dev/null; then
        echo "check-commits: $commit is not in this clone (shallow?); commit messages not checked" >&2
        exit 0
    fi
done
bad=0
for commit in $(git rev-list "$since..HEAD"); do
    if git merge-base --is-ancestor "$commit" "$body_width_since"; then
        set -- --no-body-width /dev/stdin
    else
        set -- /dev/stdin
    fi
    if ! git log -1 --format=%B "$commit" | sh scripts/git-hooks/commit-msg "$@" 2>/dev/null; then
        echo "commit $(git log -1 --format='%h %s' "$commit"):" >&2
        git log -1 --format=%B "$commit" | sh scripts/git-hooks/commit-msg "$@" || true
        bad=1
    fi
done
exit "$bad"
