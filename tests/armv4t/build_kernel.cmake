# Configures and builds one kernel of the emulated handheld in OUT: allnoconfig
# from the fragments, a check that every line of them took (allnoconfig drops
# silently what it cannot set), then zImage.
#   -D SOURCE_STAMP=FILE (names the unpacked tree) -D OUT=DIR -D FRAGMENTS="FILE;..."
#   -D JOBS=N -D MAKE=FILE -D CROSS_COMPILE=PREFIX
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${SOURCE_STAMP}" source LIMIT_COUNT 1)
file(MAKE_DIRECTORY "${OUT}")

set(fragment "${OUT}/fragment.config")
file(WRITE "${fragment}" "")
foreach(part IN LISTS FRAGMENTS)
  file(READ "${part}" text)
  file(APPEND "${fragment}" "${text}")
endforeach()

set(make ${MAKE} -C "${source}" O=${OUT} ARCH=arm CROSS_COMPILE=${CROSS_COMPILE})
function(run_make log)
  execute_process(COMMAND ${make} ${ARGN} OUTPUT_FILE "${OUT}/${log}" ERROR_FILE "${OUT}/${log}"
    RESULT_VARIABLE status TIMEOUT 900)
  if(NOT status EQUAL 0)
    file(READ "${OUT}/${log}" output)
    string(LENGTH "${output}" length)
    if(length GREATER 4000)
      math(EXPR from "${length} - 4000")
      string(SUBSTRING "${output}" ${from} -1 output)
    endif()
    message(FATAL_ERROR "make ${ARGN} failed (${status}) in ${OUT}:\n${output}")
  endif()
endfunction()

run_make(config.log KCONFIG_ALLCONFIG=${fragment} allnoconfig)

# "CONFIG_X=V" must be in .config as it stands; "# CONFIG_X is not set" must
# leave X unset.
file(STRINGS "${OUT}/.config" config)
file(STRINGS "${fragment}" wanted REGEX "^(CONFIG_|# CONFIG_[A-Za-z0-9_]+ is not set)")
set(missed "")
foreach(line IN LISTS wanted)
  if(line MATCHES "^# (CONFIG_[A-Za-z0-9_]+) is not set$")
    set(option "${CMAKE_MATCH_1}")
    foreach(set_line IN LISTS config)
      if(set_line MATCHES "^${option}=")
        list(APPEND missed "${line} (the kernel has ${set_line})")
      endif()
    endforeach()
  elseif(NOT line IN_LIST config)
    list(APPEND missed "${line}")
  endif()
endforeach()
if(missed)
  list(JOIN missed "\n  " missed)
  message(FATAL_ERROR "These lines of the fragment did not take in ${OUT}/.config:\n  ${missed}")
endif()

run_make(build.log -j${JOBS} zImage)
