# fish completion for gapwarden(1): its options, the values of --color and --from-format, the
# files of --from, and folder names.
# tests/docs_test.cpp holds the options below against the tool's option table.

complete -c gapwarden -f -a '(__fish_complete_directories)'
complete -c gapwarden -s s -l series -d "Show the series with their files' own names"
complete -c gapwarden -s a -l all -d 'List all sequences, complete ones too'
complete -c gapwarden -s h -l html -d 'Write the report as an HTML page'
complete -c gapwarden -l html-page -d 'Write the report as a complete HTML page'
complete -c gapwarden -s r -l recursive -d 'Check every folder below each path too'
complete -c gapwarden -s L -l follow -d 'With -r, walk into links to folders as well'
complete -c gapwarden -l max-depth -x -d 'With -r, at most N levels below each path'
complete -c gapwarden -s j -l jobs -x -d 'With -r, read folders on N threads'
complete -c gapwarden -l missing -d 'Write the names of the missing files'
complete -c gapwarden -l json -d 'Write the series and their gaps as JSON Lines'
complete -c gapwarden -l check -d 'Exit with 3 when a series misses a file'
complete -c gapwarden -l expect -x -d 'The numbers every series should hold (FIRST-LAST)'
complete -c gapwarden -l empty-missing -d 'Count files of zero bytes as missing'
complete -c gapwarden -l color -x -a 'auto always never' -d 'When to colour the report'
complete -c gapwarden -l from -r -F -d 'Check the paths a list holds (- for standard input)'
complete -c gapwarden -s 0 -l null -d 'The paths of the list end with NUL'
complete -c gapwarden -l from-format -x -a 'plain s3ls url' -d 'What a line of the list holds'
complete -c gapwarden -l match -x -d 'Only the names of the list that match'
complete -c gapwarden -s q -l quiet -d 'No progress line while folders are read'
complete -c gapwarden -l help -d 'Show the help text and exit'
complete -c gapwarden -s V -l version -d 'Show the version and exit'
