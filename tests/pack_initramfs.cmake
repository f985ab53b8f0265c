# pack_initramfs(ROOT OUTPUT) packs the tree at ROOT as an initramfs (cpio,
# newc) at OUTPUT: sorted and owned by root, so that the archive is the same
# from run to run.
function(pack_initramfs root output)
  execute_process(
    COMMAND find . -mindepth 1
    COMMAND env LC_ALL=C sort
    COMMAND cpio --create --format=newc --owner=0:0 --quiet
    WORKING_DIRECTORY "${root}"
    OUTPUT_FILE "${output}"
    RESULT_VARIABLE status
    TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpio failed: ${status}")
  endif()
endfunction()
