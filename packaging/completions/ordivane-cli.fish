# SPDX-License-Identifier: LicenseRef-Proprietary
# fish completion for ordivane-cli: commands, their options, folders and files.

set -l commands organize watch history undo stats rules
complete -c ordivane-cli -f
complete -c ordivane-cli -n "not __fish_seen_subcommand_from $commands" -l workdir -r -a "(__fish_complete_directories) @user-config" -d "Where the rules and settings files live"
complete -c ordivane-cli -s h -l help -d "Show the help"
complete -c ordivane-cli -s V -l version -d "Show the version"
complete -c ordivane-cli -n "not __fish_seen_subcommand_from $commands" -a organize -d "Organize every file of each FOLDER once"
complete -c ordivane-cli -n "not __fish_seen_subcommand_from $commands" -a watch -d "Organize files as they arrive"
complete -c ordivane-cli -n "not __fish_seen_subcommand_from $commands" -a history -d "List recorded operations"
complete -c ordivane-cli -n "not __fish_seen_subcommand_from $commands" -a undo -d "Move files back"
complete -c ordivane-cli -n "not __fish_seen_subcommand_from $commands" -a stats -d "Totals per category"
complete -c ordivane-cli -n "not __fish_seen_subcommand_from $commands" -a rules -d "List or test the rules"

set -l run "__fish_seen_subcommand_from organize watch"
complete -c ordivane-cli -n $run -a "(__fish_complete_directories)"
complete -c ordivane-cli -n $run -l output -r -a "(__fish_complete_directories)" -d "Output folder"
complete -c ordivane-cli -n $run -l dry-run -d "Print the plan and change nothing"
complete -c ordivane-cli -n $run -l json -d "JSON Lines output"
complete -c ordivane-cli -n $run -l recursive -d "Take files in subfolders too"
complete -c ordivane-cli -n $run -l types -x -d "Only files matching these suffixes or patterns"
complete -c ordivane-cli -n $run -l backup -a "(__fish_complete_directories)" -d "Copy each file to a backup folder first"
complete -c ordivane-cli -n $run -l max-size -x -d "Leave files larger than MB megabytes"
complete -c ordivane-cli -n $run -l quiet-seconds -x -d "Wait until a file has not changed for S seconds"
complete -c ordivane-cli -n $run -l no-duplicates -d "Do not check for repeats"
complete -c ordivane-cli -n $run -l no-rules -d "Consult no custom rule"
complete -c ordivane-cli -n $run -l no-content -d "Never analyse file content"
complete -c ordivane-cli -n $run -l ai -d "Use the content suggestion and name keywords"

complete -c ordivane-cli -n "__fish_seen_subcommand_from history" -l limit -x -d "At most N operations"
complete -c ordivane-cli -n "__fish_seen_subcommand_from history" -l search -x -d "Only file names containing TEXT"
complete -c ordivane-cli -n "__fish_seen_subcommand_from history undo stats rules" -l json -d "JSON output"
complete -c ordivane-cli -n "__fish_seen_subcommand_from rules; and not __fish_seen_subcommand_from list test" -a "list test"
complete -c ordivane-cli -n "__fish_seen_subcommand_from test" -F -d "File"
complete -c ordivane-cli -n "__fish_seen_subcommand_from test" -l output -r -a "(__fish_complete_directories)" -d "Output folder"
complete -c ordivane-cli -n "__fish_seen_subcommand_from test" -l max-size -x -d "Size limit in MB"
complete -c ordivane-cli -n "__fish_seen_subcommand_from test" -l no-duplicates -d "Do not check for repeats"
complete -c ordivane-cli -n "__fish_seen_subcommand_from test" -l ai -d "Use the content suggestion and name keywords"
