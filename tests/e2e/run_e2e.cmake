# Runs one end-to-end script (cmake -P; see CMakeLists.txt):
#   kavren --user-data WORK/data --eval SCRIPT --eval-wait 0
#          --snapshot snapshot.png --quit-after-snapshot
# in WORK, started afresh, and fails on a missing or "ERROR" "[eval]" line, a
# "[later] ERROR" line, a snapshot that was not saved, a time-out, a crash or
# a non-zero exit code. The program's output is shown in every case.
# Around the run, beside SCRIPT <name>.js:
#   "// peers: http rtmp srt proxy" in the script starts those peers first
#     (peers.sh; ports in WORK/peers.json and the KVN_PEER_* environment);
#   <name>.peers.sh, the script's own peers: "start" runs in WORK before the
#     set-up (it writes their ports to WORK/test-peers.json for the script and
#     may watch files the script makes), "stop" after the check;
#   <name>.setup.sh runs in WORK before the program (generated media);
#   "[log] expect-pixel ..." and "[log] expect-media ..." lines are checked
#     after the run (judge.sh);
#   <name>.check.sh runs in WORK after the program (its standard output and
#     error in output.txt and errors.txt); non-zero fails;
#   "// env: NAME=value" sets the program's environment (empty: unset);
#   "// args: <file> ..." adds those arguments after the options (preset
#     files to open, relative to WORK);
#   "// netns: [WORD...]" runs all of it in a network namespace (netns.sh);
#   "// own-call-certificate" lets the program make its call server's
#     certificate (other runs start with one made by an earlier run);
#   "// time-limit: <seconds>" gives the program longer than TIME_LIMIT
#     (a script whose steps wait on many slow events, such as page loads);
#   "// screen: <W>x<H> <n>" makes the run's X screen that size, split side
#     by side into n monitors (monitors.sh), with
#     <name>.watch.sh, when there is one, running beside it on that display;
#   "// cores: <n>" starts the program on the first n processors the runner
#     may use (taskset; two_cores.sh's first_cores gives peers the same
#     ones), as a small machine or a container would;
#   "// account: ordinary" runs the program as an ordinary account (as root:
#     uid 4245 through setpriv, the work folder made its own);
#   "// lives-in: <folder>" runs the program from a folder of its own made
#     under that one (/tmp, /home), as a build there would (lives_in.sh);
# the set-up and the check get FFMPEG, FFPROBE and WORK in their environment.
# The peers stop last. With -DMUST_FAIL=1 the run passes only when it fails
# with a text matching the script's "// fails-with: <regex>" line.
foreach(variable KAVREN SCRIPT WORK SETTINGS TIME_LIMIT SHARED_CACHE)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "run_e2e.cmake needs -D${variable}=...")
    endif()
endforeach()
if(NOT EXISTS ${SCRIPT})
    message(FATAL_ERROR "No test script ${SCRIPT}")
endif()

# "// netns: [WORD...]": the whole run (peers, program, judges) goes into a
# network and mount namespace of its own (netns.sh), where the program has
# the host address 10.77.0.1 and its peers 10.77.0.2 and 203.0.113.7.
file(STRINGS ${SCRIPT} netns_line REGEX "^// netns:")
if(netns_line AND NOT INSIDE_NETNS)
    string(REGEX REPLACE "^// netns:" "" netns_words "${netns_line}")
    separate_arguments(netns_words UNIX_COMMAND "${netns_words}")
    set(inner ${CMAKE_COMMAND} -DKAVREN=${KAVREN} -DSCRIPT=${SCRIPT} -DWORK=${WORK}
        -DSETTINGS=${SETTINGS} -DTIME_LIMIT=${TIME_LIMIT} -DSHARED_CACHE=${SHARED_CACHE} -DINSIDE_NETNS=1)
    if(MUST_FAIL)
        list(APPEND inner -DMUST_FAIL=1)
    endif()
    execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/netns.sh run ${netns_words} --
            ${inner} -P ${CMAKE_CURRENT_LIST_FILE}
        RESULT_VARIABLE netns_result)
    if(NOT netns_result EQUAL 0)
        message(FATAL_ERROR "e2e ${SCRIPT}: failed in its network namespace (${netns_result})")
    endif()
    return()
endif()

get_filename_component(script_dir ${SCRIPT} DIRECTORY)
get_filename_component(script_name ${SCRIPT} NAME_WE)
set(peers_tool ${CMAKE_CURRENT_LIST_DIR}/peers.sh)
set(judge_tool ${CMAKE_CURRENT_LIST_DIR}/judge.sh)
set(setup_script ${script_dir}/${script_name}.setup.sh)
set(own_peers_script ${script_dir}/${script_name}.peers.sh)
set(check_script ${script_dir}/${script_name}.check.sh)
file(STRINGS ${SCRIPT} time_limit_line REGEX "^// time-limit: [0-9]+$")
if(time_limit_line)
    string(REGEX MATCH "[0-9]+$" TIME_LIMIT "${time_limit_line}")
endif()
file(STRINGS ${SCRIPT} peer_lines REGEX "^// peers:")
list(TRANSFORM peer_lines REPLACE "^// peers:" "")
string(REGEX MATCHALL "[^ \t]+" peers "${peer_lines}")
# Every run has an X server of its own (the peer "display", or "desktop"
# with its window manager): a window of a parallel run never takes the
# keyboard focus or a pointer grab from it.
file(STRINGS ${SCRIPT} screen_line REGEX "^// screen: [0-9]+x[0-9]+ [1-9]$")
if(screen_line)
    string(REGEX MATCH "[0-9]+x[0-9]+" screen_size "${screen_line}")
    set(ENV{KVN_DISPLAY_SIZE} ${screen_size})
endif()
list(FIND peers desktop desktop_index)
if(desktop_index LESS 0)
    list(APPEND peers display)
endif()

# The runner's shells signal only processes of this run (own_kill.sh), so
# the stop of a run left behind spares whatever took its peers' numbers.
set(ENV{WORK} ${WORK})
set(ENV{BASH_ENV} ${CMAKE_CURRENT_LIST_DIR}/own_kill.sh)
if(EXISTS ${WORK}/peers/pids)
    execute_process(COMMAND bash ${peers_tool} stop ${WORK})
endif()
if(EXISTS ${own_peers_script} AND EXISTS ${WORK})
    execute_process(COMMAND bash ${own_peers_script} stop WORKING_DIRECTORY ${WORK} TIMEOUT 30)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/home/run)
file(CHMOD ${WORK}/home/run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# The web, TCP and call servers take ports of the run's own (free_port.sh),
# so that programs side by side never meet; a run in a network namespace of
# its own keeps the defaults.
if(INSIDE_NETNS)
    file(COPY_FILE ${SETTINGS} ${WORK}/data/settings.json)
else()
    execute_process(COMMAND bash -c ". '${CMAKE_CURRENT_LIST_DIR}/free_port.sh' && own_ports_settings \"$1\" \"$2\""
            own_ports ${SETTINGS} ${WORK}/data/settings.json
        RESULT_VARIABLE own_ports_result)
    if(NOT own_ports_result EQUAL 0)
        message(FATAL_ERROR "e2e ${SCRIPT}: no settings with ports of its own (${own_ports_result})")
    endif()
endif()

# Making the call server's RSA key took a short run 0.1-0.5 s of CPU: runs
# with the same addresses (this machine's, or a namespace's) start with a
# pair an earlier run made. The program still checks it and makes its own
# where the pair does not name its addresses.
if(INSIDE_NETNS)
    set(call_pair ${SHARED_CACHE}/call-netns)
else()
    set(call_pair ${SHARED_CACHE}/call-host)
endif()
file(STRINGS ${SCRIPT} own_certificate REGEX "^// own-call-certificate$")
if(NOT own_certificate AND EXISTS ${call_pair}/call-key.pem)
    file(COPY ${call_pair}/call-cert.pem ${call_pair}/call-key.pem DESTINATION ${WORK}/data)
endif()

# A home of its own: nothing of the user's, nothing shared between runs.
set(ENV{HOME} ${WORK}/home)
set(ENV{XDG_DATA_HOME} ${WORK}/home/.local/share)
set(ENV{XDG_CONFIG_HOME} ${WORK}/home/.config)
set(ENV{XDG_CACHE_HOME} ${WORK}/home/.cache)
set(ENV{XDG_RUNTIME_DIR} ${WORK}/home/run)
set(ENV{LC_ALL} C.UTF-8)
set(ENV{TZ} UTC)
# The peers and judges in Python leave no byte-code caches in the source tree.
set(ENV{PYTHONDONTWRITEBYTECODE} 1)
# Debian installs some peers (nginx) in /usr/sbin, which an ordinary user's
# PATH leaves out.
foreach(folder /usr/sbin /sbin)
    if(NOT ":$ENV{PATH}:" MATCHES ":${folder}:")
        set(ENV{PATH} "$ENV{PATH}:${folder}")
    endif()
endforeach()
set(ENV{KVN_AUDIO_BACKEND} null)
set(ENV{QT_QPA_PLATFORM} xcb)
# Every start scans the VST3 folders on a worker: a run scans only WORK/vst3
# (empty unless its set-up fills it), never the machine's plug-ins.
set(ENV{KVN_VST3_PATH} ${WORK}/vst3)
# llvmpipe's compiled shaders and GStreamer's plug-in registry describe the
# machine, not the run: shared by every run (compiling the program's shaders
# took 40 % of a short run's time).
file(MAKE_DIRECTORY ${SHARED_CACHE})
set(ENV{MESA_SHADER_CACHE_DIR} ${SHARED_CACHE}/mesa)
set(ENV{GST_REGISTRY} ${SHARED_CACHE}/gst-registry.bin)
# tesseract's OpenMP threads spin while they wait: beside other tests on
# few cores one reading took minutes. The judges read one line at a time.
set(ENV{OMP_THREAD_LIMIT} 1)
# llvmpipe's rasterising threads cost more processor time than they share
# out: five 1 s fades at 1080p took 3.1 s of it in one thread, 5.3 s in two
# and 21.6 s in fifteen, in the same 6.3 s. Runs rasterise in one thread
# unless the caller says otherwise.
if(NOT DEFINED ENV{LP_NUM_THREADS})
    set(ENV{LP_NUM_THREADS} 1)
endif()
# "// env: NAME=value" lines in the script change this environment (an empty
# value removes the variable).
file(STRINGS ${SCRIPT} env_lines REGEX "^// env: [A-Za-z_][A-Za-z0-9_]*=")
foreach(env_line IN LISTS env_lines)
    string(REGEX MATCH "^// env: ([A-Za-z_][A-Za-z0-9_]*)=(.*)$" matched "${env_line}")
    set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
endforeach()
# A preloaded library (libfaketime's fake clock) is the program's alone:
# the runner's helpers, peers, X server and judges keep the real clock.
set(program_preload "$ENV{LD_PRELOAD}")
unset(ENV{LD_PRELOAD})

find_program(KVN_FFMPEG ffmpeg)
find_program(KVN_FFPROBE ffprobe)
set(ENV{FFMPEG} ${KVN_FFMPEG})
set(ENV{FFPROBE} ${KVN_FFPROBE})
set(ENV{KVN_E2E_SCRIPT} ${SCRIPT})

set(failures)
if(peers)
    execute_process(COMMAND bash ${peers_tool} start ${WORK} ${peers}
        RESULT_VARIABLE peers_result OUTPUT_VARIABLE peers_output ERROR_VARIABLE peers_errors)
    message("${peers_output}${peers_errors}")
    if(NOT peers_result EQUAL 0)
        message(FATAL_ERROR "e2e ${SCRIPT}: the peers ${peers} did not start")
    endif()
    file(STRINGS ${WORK}/peers.env peer_variables)
    foreach(variable IN LISTS peer_variables)
        string(REGEX MATCH "^([A-Z_]+)=(.*)$" matched "${variable}")
        set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
    endforeach()
endif()

# Runs a helper script in WORK; a non-zero exit adds a failure.
function(kvn_run_step what)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} TIMEOUT 120
        RESULT_VARIABLE step_result OUTPUT_VARIABLE step_output ERROR_VARIABLE step_errors)
    message("---- ${what}\n${step_output}${step_errors}")
    if(NOT step_result EQUAL 0)
        string(REGEX REPLACE "\n$" "" step_output "${step_output}")
        set(failures ${failures} "${what} failed (${step_result}): ${step_output}" PARENT_SCOPE)
    endif()
endfunction()

if(EXISTS ${own_peers_script})
    kvn_run_step("${script_name}.peers.sh start" bash ${own_peers_script} start)
endif()
if(EXISTS ${setup_script} AND NOT failures)
    kvn_run_step("${script_name}.setup.sh" bash ${setup_script})
endif()

set(command ${KAVREN} --user-data ${WORK}/data --eval ${SCRIPT} --eval-wait 0
    --snapshot snapshot.png --quit-after-snapshot)
# "// account: ordinary": as root the program runs as uid 4245, an id no
# account names, its work folder made that id's; otherwise it does already.
# Where that id cannot reach the program (a build in root's home) it runs
# as root, and the script says what it cannot judge.
file(STRINGS ${SCRIPT} account_line REGEX "^// account: ordinary$")
if(account_line)
    execute_process(COMMAND id -u OUTPUT_VARIABLE runner_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND setpriv --reuid=4245 --regid=4245 --clear-groups test -x ${KAVREN} -a -r ${SCRIPT}
        RESULT_VARIABLE account_reaches)
    if(runner_uid STREQUAL "0" AND account_reaches EQUAL 0)
        set(command setpriv --reuid=4245 --regid=4245 --clear-groups env -u XDG_RUNTIME_DIR ${command})
        set(ordinary_account 4245)
    endif()
endif()
file(STRINGS ${SCRIPT} lives_line REGEX "^// lives-in: /[^ ]+$")
if(lives_line)
    string(REGEX REPLACE "^// lives-in: " "" lives_parent "${lives_line}")
    set(command bash ${CMAKE_CURRENT_LIST_DIR}/lives_in.sh ${lives_parent} ${command})
endif()
if(program_preload)
    set(command env LD_PRELOAD=${program_preload} ${command})
endif()
file(STRINGS ${SCRIPT} args_line REGEX "^// args: .+$")
if(args_line)
    string(REGEX REPLACE "^// args: " "" args_line "${args_line}")
    separate_arguments(extra_args UNIX_COMMAND "${args_line}")
    list(APPEND command ${extra_args})
endif()
file(STRINGS ${SCRIPT} cores_line REGEX "^// cores: [1-9][0-9]*$")
if(cores_line)
    string(REGEX REPLACE "^// cores: " "" cores_count "${cores_line}")
    execute_process(COMMAND bash -c ". '${CMAKE_CURRENT_LIST_DIR}/two_cores.sh' && first_cores ${cores_count}"
        OUTPUT_VARIABLE cores_list OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(command taskset -c ${cores_list} ${command})
endif()
if(screen_line)
    string(REGEX MATCH "^// screen: ([0-9]+x[0-9]+) ([1-9])$" matched "${screen_line}")
    set(command bash ${CMAKE_CURRENT_LIST_DIR}/monitors.sh ${CMAKE_MATCH_2} ${script_dir}/${script_name}.watch.sh ${command})
endif()

if(ordinary_account AND NOT failures)
    execute_process(COMMAND chown -R ${ordinary_account}:${ordinary_account} ${WORK})
endif()
# A failed set-up leaves the program unrun.
if(NOT failures)
    unset(ENV{BASH_ENV})  # the program's own shells are as a user's
    execute_process(COMMAND ${command}
        WORKING_DIRECTORY ${WORK}
        TIMEOUT ${TIME_LIMIT}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors)
    set(ENV{BASH_ENV} ${CMAKE_CURRENT_LIST_DIR}/own_kill.sh)
    message("---- standard output\n${output}---- standard error\n${errors}----")
    file(WRITE ${WORK}/output.txt "${output}")
    file(WRITE ${WORK}/errors.txt "${errors}")

    if(result MATCHES "timeout")
        list(APPEND failures "no end within ${TIME_LIMIT} s")
    elseif(NOT result MATCHES "^[0-9]+$")
        list(APPEND failures "crashed: ${result}")
    elseif(NOT result EQUAL 0)
        list(APPEND failures "exit code ${result}")
    endif()
    if(output MATCHES "(^|\n)\\[eval\\] ([^\n]*)")
        set(outcome "${CMAKE_MATCH_2}")
        if(outcome MATCHES "^ERROR")
            list(APPEND failures "the script failed: ${outcome}")
        endif()
    else()
        list(APPEND failures "no [eval] line")
    endif()
    if(output MATCHES "(^|\n)(\\[later\\] ERROR [^\n]*)")
        list(APPEND failures "${CMAKE_MATCH_2}")
    endif()
    if(NOT output MATCHES "(^|\n)\\[snapshot\\] snapshot.png ok\n" OR NOT EXISTS ${WORK}/snapshot.png)
        list(APPEND failures "no snapshot")
    endif()
    if(output MATCHES "(^|\n)\\[log\\] expect-")
        kvn_run_step("judges" bash ${judge_tool} ${WORK}/output.txt)
    endif()
    if(EXISTS ${check_script})
        kvn_run_step("${script_name}.check.sh" bash ${check_script})
    endif()
endif()
if(EXISTS ${own_peers_script})
    execute_process(COMMAND bash ${own_peers_script} stop WORKING_DIRECTORY ${WORK} TIMEOUT 30)
endif()
# The first pair made here serves later runs; runs that finish at once race
# to one rename, and the losers' copies are dropped.
if(NOT failures AND NOT own_certificate AND NOT EXISTS ${call_pair}
        AND EXISTS ${WORK}/data/call-cert.pem AND EXISTS ${WORK}/data/call-key.pem)
    string(RANDOM LENGTH 8 staging)
    set(staging ${SHARED_CACHE}/.call-${staging})
    file(MAKE_DIRECTORY ${staging})
    file(COPY ${WORK}/data/call-cert.pem ${WORK}/data/call-key.pem DESTINATION ${staging})
    file(RENAME ${staging} ${call_pair} RESULT moved)
    if(NOT moved EQUAL 0)
        file(REMOVE_RECURSE ${staging})
    endif()
endif()
if(peers)
    execute_process(COMMAND bash ${peers_tool} stop ${WORK})
endif()

list(JOIN failures "; " text)
if(MUST_FAIL)
    file(STRINGS ${SCRIPT} expected_failure REGEX "^// fails-with: ")
    string(REGEX REPLACE "^// fails-with: " "" expected_failure "${expected_failure}")
    if(NOT expected_failure)
        message(FATAL_ERROR "e2e ${SCRIPT}: no \"// fails-with: <regex>\" line")
    elseif(NOT text MATCHES "${expected_failure}")
        message(FATAL_ERROR "e2e ${SCRIPT}: should fail with \"${expected_failure}\", failed with: \"${text}\"")
    endif()
    message("e2e ${SCRIPT} failed as it should: ${text}")
elseif(failures)
    message(FATAL_ERROR "e2e ${SCRIPT}: ${text}")
endif()
