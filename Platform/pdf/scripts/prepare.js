
(function (shift, strip) {
  var state = dom.own('__corvaneTallPrint') || (window.__corvaneTallPrint = { swapped: false });
  var de = dom.root();
  var own = dom.byId('corvane-tall-print');
  if (own) own.remove();
  var width = de.clientWidth;
  var marginTop = parseFloat(getComputedStyle(de).marginTop) || 0;
  if (!state.swapped) {
    __corvaneSwapMedia();
    state.swapped = true;
  }
  var css = '@page{size:auto!important;margin:0!important}' +
            '@media print{html{width:' + width + 'px!important}}';
  if (strip) {
    css += '@media print{html{margin-top:' + (marginTop - shift) + 'px!important}' +
           '*,*::before,*::after{orphans:1!important;widows:1!important;' +
           'break-before:auto!important;break-after:auto!important;break-inside:auto!important}}';
  }
  var style = dom.create('style');
  style.id = 'corvane-tall-print';
  style.textContent = css;
  (dom.head() || de).appendChild(style);
  return JSON.stringify({ width: width });
})(%1, %2)
