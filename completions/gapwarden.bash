# bash completion for gapwarden(1): its options, the values of --color and --from-format, the
# files of --from, and folder names.
# Loaded by bash-completion, whose helpers it uses. tests/docs_test.cpp holds the options
# list against the tool's option table.

_gapwarden() {
  local cur prev words cword
  _init_completion -n = || return

  # Options stand before the paths: after "--" or a first path only folders follow.
  local i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --color | --expect | --from | --from-format | --match) ((i++)) ;;
      --) _filedir -d; return ;;
      -?*) ;;
      *) _filedir -d; return ;;
    esac
  done

  case $prev in
    --color) COMPREPLY=($(compgen -W 'auto always never' -- "$cur")); return ;;
    --from-format) COMPREPLY=($(compgen -W 'plain s3ls url' -- "$cur")); return ;;
    --from) _filedir; return ;;
    # A range such as 1001-1100 and a pattern have nothing to complete.
    --expect | --match) return ;;
  esac
  [[ $cur == --expect=* ]] && return
  case $cur in
    --color=*)
      COMPREPLY=($(compgen -W 'auto always never' -- "${cur#*=}"))
      ;;
    --from-format=*)
      COMPREPLY=($(compgen -W 'plain s3ls url' -- "${cur#*=}"))
      ;;
    --from=*)
      cur=${cur#*=}
      _filedir
      ;;
    --match=*) ;;
    -*)
      local options=(-a --all -h --html --html-page --missing --json --check --expect= --empty-missing --color= --from= -0 --null --from-format= --match= --help -V --version --)
      COMPREPLY=($(compgen -W "${options[*]}" -- "$cur"))
      [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
      ;;
    *)
      _filedir -d
      ;;
  esac
}
complete -F _gapwarden gapwarden
