# bash completion for gapwarden(1): its options, the values of --color, and folder names.
# Loaded by bash-completion, whose helpers it uses. tests/docs_test.cpp holds the options
# list against the tool's option table.

_gapwarden() {
  local cur prev words cword
  _init_completion -n = || return

  # Options stand before the paths: after "--" or a first path only folders follow.
  local i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --color) ((i++)) ;;
      --) _filedir -d; return ;;
      -?*) ;;
      *) _filedir -d; return ;;
    esac
  done

  if [[ $prev == --color ]]; then
    COMPREPLY=($(compgen -W 'auto always never' -- "$cur"))
    return
  fi
  case $cur in
    --color=*)
      COMPREPLY=($(compgen -W 'auto always never' -- "${cur#*=}"))
      ;;
    -*)
      local options=(-a --all -h --html --html-page --color= --help -V --version --)
      COMPREPLY=($(compgen -W "${options[*]}" -- "$cur"))
      [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
      ;;
    *)
      _filedir -d
      ;;
  esac
}
complete -F _gapwarden gapwarden
