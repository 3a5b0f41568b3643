# The optional parts of the build, and the summary of what is built.
#
# insol_feature(NAME "what it builds") declares the cache variable NAME, one of AUTO (the default:
# built when its dependencies are found), ON (the configuration fails without them) or OFF.
# insol_decide(NAME FOUND "why not") then sets NAME_BUILT from what was found, and records the
# part for the summary; insol_summary() prints it at the end of the configuration.

function(insol_feature name description)
  set(${name} AUTO CACHE STRING "${description}: AUTO, ON or OFF")
  set_property(CACHE ${name} PROPERTY STRINGS AUTO ON OFF)
  set_property(GLOBAL APPEND PROPERTY INSOL_FEATURES ${name})
  set_property(GLOBAL PROPERTY INSOL_FEATURE_${name}_DESCRIPTION "${description}")
endfunction()

function(insol_decide name found reason)
  string(TOUPPER "${${name}}" wanted)
  if(NOT wanted MATCHES "^(AUTO|ON|OFF)$")
    message(FATAL_ERROR "${name} is AUTO, ON or OFF, not '${${name}}'")
  endif()
  if(wanted STREQUAL "OFF")
    set(built OFF)
    set(why "turned off (${name}=OFF)")
  elseif(found)
    set(built ON)
    set(why "")
  elseif(wanted STREQUAL "ON")
    message(FATAL_ERROR "${name}=ON, but ${reason}")
  else()
    set(built OFF)
    set(why "${reason}")
  endif()
  set(${name}_BUILT ${built} PARENT_SCOPE)
  set_property(GLOBAL PROPERTY INSOL_FEATURE_${name}_BUILT ${built})
  set_property(GLOBAL PROPERTY INSOL_FEATURE_${name}_WHY "${why}")
endfunction()

function(insol_summary)
  get_property(features GLOBAL PROPERTY INSOL_FEATURES)
  set(lines "insol ${PROJECT_VERSION}: always built: the library (insol::core, insol::kernel, "
            "${INSOL_LIBRARY_KIND}) and the interactive program insol")
  string(JOIN "" line ${lines})
  message(STATUS "${line}")
  foreach(name IN LISTS features)
    get_property(description GLOBAL PROPERTY INSOL_FEATURE_${name}_DESCRIPTION)
    get_property(built GLOBAL PROPERTY INSOL_FEATURE_${name}_BUILT)
    get_property(why GLOBAL PROPERTY INSOL_FEATURE_${name}_WHY)
    if(built)
      message(STATUS "  built:    ${description}")
    else()
      message(STATUS "  left out: ${description}: ${why}")
    endif()
  endforeach()
endfunction()
