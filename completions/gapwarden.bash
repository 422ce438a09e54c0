# bash completion for gapwarden(1): its options, the values of --color, --from-format and
# --pattern-style, and files and folders, which are all paths the tool takes; frames and the
# numbers of --step, --max-depth, --jobs, --shard and --memory are the user's to type.
# Loaded by bash-completion, whose helpers it uses. tests/docs_test.cpp holds the options
# list against the tool's option table.

_gapwarden() {
  local cur prev words cword
  _init_completion -n = || return

  # Options stand anywhere before "--", between paths too; after "--" only paths follow.
  local i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --color | --expect | --step | --pattern-style | --max-depth | --jobs | -j | --shard | --from | --from-format | --match | --memory | --interval | --timeout)
        ((i++))
        ;;
      --) _filedir; return ;;
    esac
  done

  case $prev in
    --color)
      COMPREPLY=($(compgen -W 'auto always never' -- "$cur"))
      return
      ;;
    --from-format)
      COMPREPLY=($(compgen -W 'plain s3ls url s3inventory' -- "$cur"))
      return
      ;;
    --pattern-style)
      COMPREPLY=($(compgen -W 'hash printf at' -- "$cur"))
      return
      ;;
    --from)
      _filedir
      return
      ;;
    # Frames such as 1001-1100x2, the numbers of --step, --max-depth, --jobs and --shard, a size,
    # the durations of --interval and --timeout, and a pattern have nothing to complete.
    --expect | --step | --max-depth | --jobs | -j | --shard | --match | --memory | --interval | --timeout)
      return
      ;;
  esac
  [[ $cur == --expect=* || $cur == --step=* || $cur == --max-depth=* || $cur == --jobs=* ||
    $cur == --shard=* || $cur == --memory=* || $cur == --interval=* || $cur == --timeout=* ]] &&
    return
  case $cur in
    --color=*)
      COMPREPLY=($(compgen -W 'auto always never' -- "${cur#*=}"))
      ;;
    --from-format=*)
      COMPREPLY=($(compgen -W 'plain s3ls url s3inventory' -- "${cur#*=}"))
      ;;
    --pattern-style=*)
      COMPREPLY=($(compgen -W 'hash printf at' -- "${cur#*=}"))
      ;;
    --from=*)
      cur=${cur#*=}
      _filedir
      ;;
    --match=*) ;;
    -*)
      local options=(-s --series -a --all -h --html --html-page -r --recursive -L --follow --max-depth= -j --jobs= --shard= --missing --json --frames --pattern-style= --check --expect= --step= --empty-missing --watch --interval= --timeout= --color= --from= -0 --null --from-format= --match= --memory= -q --quiet --help -V --version --)
      COMPREPLY=($(compgen -W "${options[*]}" -- "$cur"))
      [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
      ;;
    *)
      _filedir
      ;;
  esac
}
complete -F _gapwarden gapwarden
