# SPDX-License-Identifier: LicenseRef-Proprietary
# bash completion for ordivane-cli: commands, their options, folders and files.
# Needs nothing but bash itself (no bash-completion helpers).

_ordivane_cli() {
    local cur prev word command="" i
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="organize watch history undo stats rules"
    local run_options="--output --dry-run --json --recursive --types --backup --max-size --quiet-seconds
        --no-duplicates --no-rules --no-content --ai --help -h --version -V"

    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == --workdir ]]; then
            ((i++))
            continue
        fi
        if [[ $word != -* ]]; then
            if [[ -z $command ]]; then
                command=$word
            elif [[ $command == rules ]]; then
                command="rules $word"
                break
            fi
        fi
    done

    COMPREPLY=()
    case $prev in
    --workdir | --output | --backup)
        COMPREPLY=($(compgen -d -- "$cur"))
        if [[ $prev == --workdir && @user-config == "$cur"* ]]; then
            COMPREPLY+=(@user-config)
        fi
        return
        ;;
    --types | --max-size | --quiet-seconds | --limit | --search)
        return
        ;;
    esac

    case $command in
    "")
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--workdir --help -h --version -V" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        ;;
    organize | watch)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$run_options" -- "$cur"))
        else
            COMPREPLY=($(compgen -d -- "$cur"))
        fi
        ;;
    history)
        COMPREPLY=($(compgen -W "--limit --search --json --help -h --version -V" -- "$cur"))
        ;;
    undo)
        COMPREPLY=($(compgen -W "--session --last-run --json --help -h --version -V" -- "$cur"))
        ;;
    stats | "rules list")
        COMPREPLY=($(compgen -W "--json --help -h --version -V" -- "$cur"))
        ;;
    rules)
        COMPREPLY=($(compgen -W "list test" -- "$cur"))
        ;;
    "rules test")
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--json --output --max-size --no-duplicates --ai --help -h --version -V" -- "$cur"))
        else
            COMPREPLY=($(compgen -f -- "$cur"))
        fi
        ;;
    esac
}

complete -o filenames -F _ordivane_cli ordivane-cli
