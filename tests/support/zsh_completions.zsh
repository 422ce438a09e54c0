# zsh -f zsh_completions.zsh COMPLETIONS_FOLDER LINE...
# Types each line into an interactive zsh on a pseudo-terminal, asks for its completions
# (Ctrl+D lists them) and prints what it offered on one line: options, values, folders and
# the current folder's files, sorted, separated by commas. For tests/docs_test.cpp.
zmodload zsh/zpty
setopt extendedglob
completions=$1
shift
zpty shell 'zsh -f -i'
zpty -w shell "PROMPT='> '; fpath=($completions \$fpath); autoload -U compinit; compinit -u -D"
# A screen taller than any list: one that doesn't fit makes zsh ask first, and the keys
# typed next would answer it.
zpty -w shell "LINES=100; LISTMAX=0; unsetopt beep; print READY\$((1))"
zpty -r shell screen '*READY1*'
step=1
for typed in "$@"; do
  (( step++ ))
  # After the list, the line is emptied and a marker printed; the marker's text is computed,
  # so that only the output matches it, not the typed command.
  zpty -n -w shell "$typed"$'\C-d\C-u'"print DONE\$(($step))"$'\n'
  zpty -r shell screen "*DONE$step*"
  screen=${screen#*$typed}  # what follows the echo of the typed line
  screen=${screen%%print DONE*}
  screen=${screen%$typed*}  # and its echo again under the list
  screen=${screen//$'\e'\[[0-9;?]#[a-zA-Z]/ }
  screen=${screen//$'\r'/ }
  screen=${screen//\\ /$'\1'}
  offered=()
  for word in ${=screen}; do
    if [[ $word == -(#c1,2)[a-zA-Z0-9][a-zA-Z0-9-]# || $word == */ || $word == (always|auto|never) ||
          -f ${word//$'\1'/ } ]]; then
      offered+=(${word//$'\1'/ })
    fi
  done
  print -r -- ${(j:,:)${(ou)offered}}
done
zpty -d shell
