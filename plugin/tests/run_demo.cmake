# Runs the demo's sorn invocation in a fresh folder that holds a link to the plug-in, as
# SORN_PLUG_IN_PATH, and checks the exit status, lines of standard output, that the settings
# file was written there when the plug-in was unloaded, and that the output is what the README
# shows of it.
#   cmake -DSORN=... -DPLUGIN=... -DFOLDER=... -DSCENE=... -DSCRIPT=... -DREADME=... -P run_demo.cmake
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
get_filename_component(plugin_name "${PLUGIN}" NAME)
file(CREATE_LINK "${PLUGIN}" "${FOLDER}/${plugin_name}" SYMBOLIC)
set(ENV{SORN_PLUG_IN_PATH} "${FOLDER}")
set(output "${FOLDER}/a \"demo\" file.ryx")
string(REPLACE "\"" "\\\"" quoted "${output}")
execute_process(COMMAND "${SORN}" --scene "${SCENE}" -c "string \$ryxFile = \"${quoted}\"" "${PLUGIN}" "${SCRIPT}"
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)

set(problems "")
if(NOT code EQUAL 0)
  string(APPEND problems "exit status ${code}, expected 0\n")
endif()
# Export and read, the take count and name, the node lines of the listing, then the import: in the
# default mode (add) it gives a new scene once the file has loaded, in which the file's hierarchy
# stands again: the group (a null, with its locator), the joints with their hidden skeleton type, the
# camera (made by the host's camera command, which echoes) and the light; the scene counts at 30
# frames per second again and the arm's two curves come back with their keys (smooth tangents).
set(expected
  "^Success\nSuccess\nSuccess\nSuccess\n1\nTake 001\n\n1 30\n"
  "\nnode joint wrist -parent \\|rig\\|shoulder\\|elbow\n"
  "\nnode camera camShape -parent \\|cam\n"
  "\nnode pointLight keyShape -parent \\|key\n"
  "\nconnect elbowRotZ.output \\|rig\\|shoulder\\|elbow.rotateZ\ncamera -centerOfInterest 5 [^\n]*; "
  "objectMoveCommand; cameraMakeNode 1 \"\"\nSuccess\nunits -distance 6 -angle 2 -time 8\nplayback 1 30\n"
  "\nnode transform cam\nnode camera camera1Shape -parent \\|cam\n"
  "node transform key\nnode pointLight keyShape -parent \\|key\n"
  "node transform rig\nnode locator locator1 -parent \\|rig\n"
  "node joint shoulder -parent \\|rig\nnode joint elbow -parent \\|rig\\|shoulder\n"
  "node joint wrist -parent \\|rig\\|shoulder\\|elbow\n"
  "\ncurve elbow_rotateZ -type 0\ncurve shoulder_rotateZ -type 0\n"
  "\nset \\|rig\\|shoulder\\|elbow\\|wrist.vantoryTypeID 5\n"
  "key elbow_rotateZ 0.03333333333333333 0 -in 4 -out 4\nkey elbow_rotateZ 1 1.2 -in 4 -out 4\n"
  "key shoulder_rotateZ 0.03333333333333333 0 -in 4 -out 4\nkey shoulder_rotateZ 0.5 0.8 -in 4 -out 4\n"
  "key shoulder_rotateZ 1 0 -in 4 -out 4\n"
  "connect shoulder_rotateZ.output \\|rig\\|shoulder.rotateZ\nconnect elbow_rotateZ.output \\|rig\\|shoulder\\|elbow.rotateZ\n"
  "select \\|cam\n$")
foreach(pattern IN LISTS expected)
  if(NOT out MATCHES "${pattern}")
    string(APPEND problems "standard output does not match ${pattern}\n")
  endif()
endforeach()
if(NOT err MATCHES "^6.5\n")
  string(APPEND problems "standard error does not start with the API version\n")
endif()
# the hidden skeleton type is made once per joint, without complaint
if(err MATCHES "VSSetVantoryID")
  string(APPEND problems "standard error reports a failure of the joints' skeleton type\n")
endif()
if(NOT EXISTS "${output}")
  string(APPEND problems "no RYX file written\n")
endif()
if(NOT EXISTS "${FOLDER}/ryxplugins6.0.2registry.txt")
  string(APPEND problems "no settings file written at unload\n")
endif()
# The README's account: the indented block after its marker, standard error then standard output as
# a terminal shows them, in which a line "..." stands for any lines and "..." in a line for any text.
file(READ "${README}" readme)
string(FIND "${readme}" "<!-- The demo's output:" at)
if(at LESS 0)
  string(APPEND problems "${README} holds no block of the demo's output\n")
else()
  string(SUBSTRING "${readme}" ${at} -1 readme)
  string(REGEX MATCH "-->\n\n(    [^\n]*\n(\n|    [^\n]*\n)*)" block "${readme}")
  set(block "\n${CMAKE_MATCH_1}")
  string(REGEX REPLACE "\n+$" "\n" block "${block}")
  string(REPLACE "\n    " "\n" block "${block}")
  string(REGEX REPLACE "([][^$.*+?|()\\])" "\\\\\\1" pattern "${block}")
  string(REPLACE "\n\\.\\.\\.\n" "\n([^\n]*\n)*" pattern "${pattern}")
  string(REPLACE "\\.\\.\\." "[^\n]*" pattern "${pattern}")
  string(REGEX REPLACE "^\n" "" pattern "${pattern}")
  if(block STREQUAL "\n")
    string(APPEND problems "the README's block of the demo's output is empty\n")
  elseif(NOT "${err}${out}" MATCHES "^${pattern}$")
    string(APPEND problems "the output is not what the README shows of it:\n${block}")
  endif()
endif()
if(problems)
  message(FATAL_ERROR "${problems}--- stdout:\n${out}--- stderr:\n${err}")
endif()
