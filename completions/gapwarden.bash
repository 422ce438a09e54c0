# bash completion for gapwarden(1): its options, the values of --color and --from-format, the
# files of --from, and folder names; the numbers of --max-depth and --jobs are the user's to
# type.
# Loaded by bash-completion, whose helpers it uses. tests/docs_test.cpp holds the options
# list against the tool's option table.

_gapwarden() {
  local cur prev words cword
  _init_completion -n = || return

  # Options stand before the paths: after "--" or a first path only folders follow.
  local i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --color | --expect | --max-depth | --jobs | -j | --from | --from-format | --match | --interval | --timeout) ((i++)) ;;
      --) _filedir -d; return ;;
      -?*) ;;
      *) _filedir -d; return ;;
    esac
  done

  case $prev in
    --color)
      COMPREPLY=($(compgen -W 'auto always never' -- "$cur"))
      return
      ;;
    --from-format)
      COMPREPLY=($(compgen -W 'plain s3ls url' -- "$cur"))
      return
      ;;
    --from)
      _filedir
      return
      ;;
    # A range such as 1001-1100, the numbers of --max-depth and --jobs, the durations of
    # --interval and --timeout, and a pattern have
    # nothing to complete.
    --expect | --max-depth | --jobs | -j | --match | --interval | --timeout)
      return
      ;;
  esac
  [[ $cur == --expect=* || $cur == --max-depth=* || $cur == --jobs=* || $cur == --interval=* ||
     $cur == --timeout=* ]] && return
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
      local options=(-a --all -h --html --html-page -r --recursive -L --follow --max-depth= -j --jobs= --missing --json --check --expect= --empty-missing --watch --interval= --timeout= --color= --from= -0 --null --from-format= --match= -q --quiet --help -V --version --)
      COMPREPLY=($(compgen -W "${options[*]}" -- "$cur"))
      [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
      ;;
    *)
      _filedir -d
      ;;
  esac
}
complete -F _gapwarden gapwarden
