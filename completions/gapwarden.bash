# bash completion for gapwarden(1): its options, the values of --color, and folder names; the
# numbers of --max-depth and --jobs are the user's to type.
# Loaded by bash-completion, whose helpers it uses. tests/docs_test.cpp holds the options
# list against the tool's option table.

_gapwarden() {
  local cur prev words cword
  _init_completion -n = || return

  # Options stand before the paths: after "--" or a first path only folders follow.
  local i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --color | --expect | --max-depth | --jobs | -j) ((i++)) ;;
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
    # A range such as 1001-1100, and the numbers of --max-depth and --jobs, have nothing to
    # complete.
    --expect | --max-depth | --jobs | -j)
      return
      ;;
  esac
  [[ $cur == --expect=* || $cur == --max-depth=* || $cur == --jobs=* ]] && return
  case $cur in
    --color=*)
      COMPREPLY=($(compgen -W 'auto always never' -- "${cur#*=}"))
      ;;
    -*)
      local options=(-a --all -h --html --html-page -r --recursive -L --follow --max-depth= -j --jobs= --missing --json --check --expect= --empty-missing --color= -q --quiet --help -V --version --)
      COMPREPLY=($(compgen -W "${options[*]}" -- "$cur"))
      [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
      ;;
    *)
      _filedir -d
      ;;
  esac
}
complete -F _gapwarden gapwarden
