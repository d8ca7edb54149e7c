#!/usr/bin/env bash
# Checks every shell script with shellcheck and the layout of every C++ file with clang-format.
# Prints each finding and exits 1 when there is one. Run from anywhere; reads the files git knows.
set -euo pipefail
cd "$(dirname "$0")/.."

shell_scripts() {
    local file
    while IFS= read -r -d '' file; do
        case $file in
        *.sh) printf '%s\0' "$file" ;;
        *) if head -n1 "$file" 2>/dev/null | grep -qE '^#!.*\b(ba)?sh\b'; then
            printf '%s\0' "$file"
        fi ;;
        esac
    done < <(git ls-files -z)
}

status=0
echo "shellcheck: every shell script"
shell_scripts | xargs -0 shellcheck -x -S warning || status=1
echo "clang-format: every C++ file"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror || status=1
exit "$status"
